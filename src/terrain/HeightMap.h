#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mesh/ClipVolume.h"
#include "mesh/Mesh.h"
#include "mesh/RenderedObject.h"

// Where a RAW height file is and how its samples become a world-space grid.
struct HeightMapInfo {
    std::string FilePath;
    std::uint32_t Rows = 0;     // sample rows, laid out along z
    std::uint32_t Columns = 0;  // samples per row, laid out along x
    float HeightScale = 1.0f;   // world units per sample step
    float HeightOffset = 0.0f;  // world height of sample value 0
    float CellSpacing = 1.0f;   // world distance between neighbouring samples
};

// Terrain vertex: position 3, texture coordinate 2, normal 3.
inline constexpr unsigned TerrainFloatsPerVertex = 8;

// --- Pure grid functions (no GL) ---

// Reads up to `count` bytes of a headerless RAW file into a zero-filled buffer
// of `count` bytes (a short file leaves zeros, extra bytes are ignored).
// Empty when the file cannot be opened or reading it fails (a folder).
std::optional<std::vector<unsigned char>> ReadRawHeights(const std::string& path, std::size_t count);

// heights[k] = bytes[k] x scale + offset.
std::vector<float> ScaleHeights(const std::vector<unsigned char>& bytes, float scale, float offset);

// Weighted mean over the 3x3 neighbourhood of (row, column) clipped to the grid:
// 0.25 x centre + 0.5 x mean of the neighbours whose row and column differ in
// parity + 0.25 x mean of those whose row and column share it. On a grid one
// row or column wide one of the groups is empty; its weight is then shared out
// over the remaining terms so the result is still a weighted mean.
float SmoothedHeightAt(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns, std::uint32_t row,
                       std::uint32_t column);

// One smoothing pass; every output value comes from the unsmoothed input.
std::vector<float> SmoothHeights(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns);

// Interleaved terrain vertices, one per sample in row-major order. The grid is
// centred on the origin in x and z (row 0 at the largest z, column 0 at the
// smallest x); texture coordinates span 0..1 (0 along an axis with a single
// sample). Normals come from central differences on rows and columns 2 to
// n - 2; the border keeps (0, 1, 0).
std::vector<float> TerrainVertices(const std::vector<float>& heights, const HeightMapInfo& info);

// Two counter-clockwise (seen from +y) triangles per grid cell,
// 6 x (rows - 1) x (columns - 1) indices; none for a single row or column.
std::vector<unsigned> TerrainIndices(std::uint32_t rows, std::uint32_t columns);

// World height of the terrain surface straight above or below world (x, z):
// the grid's triangles as drawn (two per cell, split from the cell's
// top-right to its bottom-left sample), placed by `model`, which may
// translate, scale and turn the grid about y. Empty where (x, z) lies outside
// the grid or the grid has no cells.
std::optional<float> TerrainSurfaceHeight(const std::vector<float>& heights, const HeightMapInfo& info,
                                          const glm::mat4& model, float x, float z);

// Width (x) and depth (z) the grid spans in its own space: (columns - 1) and
// (rows - 1) cell spacings, at least a millionth so a grid one sample wide
// can be divided by. Texture coordinates run across it: u = x / width + 0.5,
// v = 0.5 - z / depth.
glm::vec2 TerrainGridExtent(const HeightMapInfo& info);

// A square block of grid cells whose triangles lie together in the index
// buffer, with the bounds of its samples in the grid's own space.
struct TerrainChunk {
    unsigned FirstIndex = 0;
    unsigned IndexCount = 0;
    glm::vec3 Min{0.0f};
    glm::vec3 Max{0.0f};
};

// Cells edge length of a terrain chunk: 32 x 32 cells, 2048 triangles.
inline constexpr std::uint32_t TerrainChunkCells = 32;

// Triangles a terrain draw call holds at most, in whole chunks (a chunk
// larger than that is drawn alone): about 12 MB of set-up work on a software
// rasteriser.
inline constexpr unsigned TerrainBatchTriangles = 32768;

// The triangles of TerrainIndices regrouped into chunks of up to `chunkCells`
// x `chunkCells` cells (chunk rows from row 0, chunks left to right, cells
// within a chunk in row order); `chunks` receives each chunk's index range and
// its bounds from `vertices` (TerrainVertices layout). A grid no larger than
// one chunk keeps the order of TerrainIndices.
std::vector<unsigned> TerrainChunkIndices(std::uint32_t rows, std::uint32_t columns, std::uint32_t chunkCells,
                                          const std::vector<float>& vertices, std::vector<TerrainChunk>& chunks);

// Indices into `chunks` of those that can show under `clipFromGrid`
// (projection x view x model), nearest first by the depth of each chunk's
// centre. Ground drawn near to far lets the depth test reject hidden ground
// before it is shaded: seen from above, ridges hide the valleys behind them.
// Ties keep the chunks' own order.
std::vector<unsigned> VisibleChunksNearestFirst(const std::vector<TerrainChunk>& chunks, const glm::mat4& clipFromGrid);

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
    // With a CullMatrix, only the chunks inside its clip volume are drawn,
    // nearest first, in calls of up to TerrainBatchTriangles triangles.
    void Draw() override;

    std::vector<float> Heights;
    std::vector<TerrainChunk> Chunks;
    std::optional<glm::mat4> CullMatrix;  // clip from grid space for the next draws; none: draw all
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

private:
    // Runs `pass` with the grid culled against `clipFromLocal`.
    template <typename Pass>
    void CulledTo(const glm::mat4& clipFromLocal, Pass pass);
};
