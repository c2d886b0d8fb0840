#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "gpu/AssetTable.h"
#include "mesh/Mesh.h"

class StaticMesh;
class Texture2D;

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
