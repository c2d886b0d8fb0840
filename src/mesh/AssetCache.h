#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "mesh/Mesh.h"

class StaticMesh;
class Texture2D;

// Assets shared by key: the first user loads, later users get the same
// object, and the entry frees itself when its last user lets go (the table
// holds only weak references). A load that fails is handed to its caller
// but not kept, so the next caller tries again.
template <typename T>
class AssetTable {
public:
    // The loaded asset and whether loading succeeded.
    using Loader = std::function<std::pair<std::shared_ptr<T>, bool>()>;

    std::shared_ptr<T> Get(const std::string& key, const Loader& load) {
        const auto found = Entries.find(key);
        if (found != Entries.end()) {
            if (std::shared_ptr<T> live = found->second.lock()) return live;
            Entries.erase(found);
        }
        auto [asset, ok] = load();
        if (ok && asset) Entries[key] = asset;
        return asset;
    }

    // Entries whose asset is still held by someone.
    std::size_t LiveCount() const {
        std::size_t count = 0;
        for (const auto& entry : Entries) count += entry.second.expired() ? 0 : 1;
        return count;
    }

private:
    std::unordered_map<std::string, std::weak_ptr<T>> Entries;
};

// The program's tables of image textures and OBJ model meshes, keyed by path.
namespace AssetCache {

// Texture2D of `path`, created while unit `unit` is active, or the live one
// already loaded from that path; either way `unit` is the active unit
// afterwards. A file that cannot be decoded gives an empty (black) texture
// that is not shared.
std::shared_ptr<Texture2D> Texture(const std::string& path, unsigned unit);

// Geometry of folder + fileName uploaded once, and the diffuse map named by
// its first material (empty when it has none). The parse happens only for
// the first user; a file the model reader rejects ends the program.
struct ModelGeometry {
    std::shared_ptr<StaticMesh> Mesh;
    std::string FirstDiffuseMap;
    glm::vec3 Min{0.0f}, Max{0.0f};  // bounds of the vertex positions
};
std::shared_ptr<ModelGeometry> Model(const std::string& folder, const std::string& fileName);

// Live entries of each table.
std::size_t LiveTextures();
std::size_t LiveModels();

}  // namespace AssetCache

// A mesh owned elsewhere and shared by several objects: binding and drawing
// go to the shared mesh, which lives as long as any of its users.
class SharedMesh : public Mesh {
public:
    explicit SharedMesh(std::shared_ptr<Mesh> target);
    void Bind() override;
    void Unbind() override;
    void Draw() override;

    std::shared_ptr<Mesh> Target;
};
