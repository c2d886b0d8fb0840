#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gpu/GlName.h"
#include "mesh/Mesh.h"
#include "mesh/RenderedObject.h"
#include "terrain/TerrainGrid.h"

// --- Reading height files ---

// Reads up to `count` bytes of a headerless RAW file into a zero-filled buffer
// of `count` bytes (a short file leaves zeros, extra bytes are ignored).
// Empty when the file cannot be opened or reading it fails (a folder).
std::optional<std::vector<unsigned char>> ReadRawHeights(const std::string& path, std::size_t count);

// --- GL mesh and object ---

// Terrain grid mesh; Heights holds the smoothed world heights, row-major.
class SMHeightMap : public StaticMesh {
public:
    // Reads, scales and smooths the file's samples into Heights. Prints
    // "ERROR: Height map failed to load: <path>" and returns false when the
    // file cannot be opened.
    bool LoadHeights(const HeightMapInfo& info);
    void Smooth(const HeightMapInfo& info);
    float SmoothedHeight(std::uint32_t row, std::uint32_t column, const HeightMapInfo& info) const;
    // Builds vertices, normals and indices from Heights and uploads them.
    void BuildMesh(const HeightMapInfo& info);
    // Draws nothing for a grid one sample wide (no cells, no triangles).
    // With a Culling view, only the chunks inside its clip volume are drawn,
    // nearest first, in calls of up to TerrainBatchTriangles triangles, each
    // at the coarsest level whose height error moves no point by more than
    // its MaxPixelError pixels of the bound target (the viewport's size).
    void Draw() override;

    // The view the next draws are culled and levelled for.
    struct CullView {
        glm::mat4 ClipFromGrid;
        float MaxPixelError;
    };

    std::vector<float> Heights;
    std::vector<TerrainChunk> Chunks;
    std::optional<CullView> Culling;  // none: draw the whole grid at full detail
    TerrainLod Lod;

    // What the last culled Draw drew: the level of each chunk, and the
    // triangles drawn against those the same chunks hold at full detail.
    struct DrawStats {
        std::vector<std::uint8_t> Levels;
        std::vector<unsigned> Drawn;  // chunk indices, nearest first
        unsigned long long Triangles = 0, FullTriangles = 0;
    };
    DrawStats LastDraw;

private:
    BufferName LodIndices;  // every level of every chunk, relative to the chunk's first sample
    GLenum LodIndexType = GL_UNSIGNED_INT;
    unsigned LodIndexSize = 4;
};

// A terrain: five blend textures on units 0-4 (grass, dark dirt, light dirt,
// stone, snow) and a grid mesh once Load succeeds. Until then the mesh is an
// empty placeholder that draws nothing.
class HeightMap : public RenderedObject {
public:
    HeightMap(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);
    ~HeightMap() override;

    // Replaces the mesh with a grid built from the file; on failure keeps the
    // current mesh and returns false. Zero rows or columns, or a grid too
    // large for 32-bit indices, are rejected with a message.
    bool Load(const HeightMapInfo& info);
    // World height of the loaded surface at world (x, z) under the current
    // transform; empty before a successful Load and outside the grid.
    std::optional<float> SurfaceHeight(float x, float z) const;

    // The passes of RenderedObject, drawing only the chunks of the grid that
    // fall inside the view of the pass (the camera's, or the light's).
    void Render() override;
    void RenderWith(Shader& shader) override;
    void RenderShadow(Shader& shader, const glm::mat4& lightMatrix) override;

    // The grid description of the last successful Load.
    HeightMapInfo Grid;
    // The level-of-detail bound, in pixels, every culled pass of this terrain
    // draws with (see SMHeightMap::Draw); it outlives the grid a Load replaces.
    float MaxPixelError = 1.0f;

private:
    // Runs `pass` with the grid culled against `clipFromLocal`.
    template <typename Pass>
    void CulledTo(const glm::mat4& clipFromLocal, Pass pass);
};
