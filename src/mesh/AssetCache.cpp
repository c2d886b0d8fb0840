/*
 * Loads textures and models through one table per type, so users of the same path share one
 * object. Each lookup passes a loader that returns the new object and whether it may be shared.
 * SharedMesh lets several objects draw one such mesh by forwarding its calls.
 */
#include "mesh/AssetCache.h"

#include "gpu/GlState.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"

namespace {

AssetTable<Texture2D>& Textures() {
    static AssetTable<Texture2D> table;
    return table;
}

AssetTable<AssetCache::ModelGeometry>& Models() {
    static AssetTable<AssetCache::ModelGeometry> table;
    return table;
}

}  // namespace

namespace AssetCache {

std::shared_ptr<Texture2D> Texture(const std::string& path, unsigned unit) {
    bool loaded = false;
    auto texture = Textures().Get(path, [&] {
        loaded = true;
        auto fresh = std::make_shared<Texture2D>(path, unit);
        // A texture without a size failed to load; false keeps it out of sharing.
        return std::make_pair(fresh, fresh->Width > 0 && fresh->Height > 0);
    });
    // A fresh texture leaves its unit active; a shared one does the same.
    if (!loaded) GlState::ActiveTexture(unit);
    return texture;
}

std::shared_ptr<ModelGeometry> Model(const std::string& folder, const std::string& fileName) {
    // The key is the plain joined text, so another spelling of the same path loads a second copy.
    return Models().Get(folder + fileName, [&] {
        const ObjContents contents = LoadObj(folder, fileName);
        auto geometry = std::make_shared<ModelGeometry>();
        geometry->Mesh = std::make_shared<SMModel>(contents);
        geometry->FirstDiffuseMap = contents.FirstDiffuseMap;
        const std::vector<float>& v = contents.Vertices;
        if (v.size() >= 8) {
            // Starting from the first vertex, not zero, keeps the origin out of the box unless the
            // model reaches it. Each vertex takes 8 floats, position first.
            geometry->Min = geometry->Max = glm::vec3(v[0], v[1], v[2]);
            for (size_t i = 0; i + 8 <= v.size(); i += 8) {
                const glm::vec3 p(v[i], v[i + 1], v[i + 2]);
                geometry->Min = glm::min(geometry->Min, p);
                geometry->Max = glm::max(geometry->Max, p);
            }
        }
        return std::make_pair(geometry, true);
    });
}

std::size_t LiveTextures() { return Textures().LiveCount(); }
std::size_t LiveModels() { return Models().LiveCount(); }

}  // namespace AssetCache

// The draw mode is copied once, so later changes to the target's mode do not show here. The target
// must not be null.
SharedMesh::SharedMesh(std::shared_ptr<Mesh> target) : Target(std::move(target)) { DrawMode = Target->DrawMode; }

void SharedMesh::Bind() { Target->Bind(); }
void SharedMesh::Unbind() { Target->Unbind(); }
void SharedMesh::Draw() { Target->Draw(); }
