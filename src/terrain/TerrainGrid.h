#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

// The terrain's grid without GL: heights, vertices, triangles, chunks and
// their levels of detail, and which chunks and levels a view needs.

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

// --- Levels of detail ---
//
// Level L of a chunk keeps every 2^L-th sample row and column of it, and its
// last row and column, so two neighbouring chunks at one level share the
// samples of their common edge. A chunk's levels are index ranges over the
// full grid's vertices: the vertices, and so the normals, stay those of the
// full grid. Where two chunks of different levels meet, the finer one draws
// its edge at the coarser one's step (each sample between is moved along the
// edge onto the nearest of the coarser one's, and the triangles that lose
// their area are left out), so the two edges are the same line and no gap
// opens.

// Levels of a chunk `chunkCells` cells wide: 0 up to the level whose step is
// the whole chunk (6 for 32 cells), 1 for chunkCells <= 1.
std::uint32_t TerrainLevelCount(std::uint32_t chunkCells);

// Chunk edges, as the bits of TerrainLevelGroup::Edges: top is the chunk's
// first sample row, left its first sample column.
enum TerrainEdge : unsigned { TerrainEdgeTop = 0, TerrainEdgeRight = 1, TerrainEdgeBottom = 2, TerrainEdgeLeft = 3 };

// A run of TerrainLod::Indices.
struct TerrainIndexRange {
    unsigned First = 0;
    unsigned Count = 0;
};

// The triangles of one level of a chunk that touch the same chunk edges
// (samples of an edge other than its two ends), with one index range for
// every choice of those edges' levels, from the chunk's level to the last:
// for one edge, variant (edge level - level); for two edges a < b,
// (a's level - level) x (count - level) + (b's level - level).
struct TerrainLevelGroup {
    unsigned Edges = 0;  // bit k: touches edge k; none for the triangles inside
    std::vector<TerrainIndexRange> Variants;
};

struct TerrainChunkLevel {
    // Largest difference between a grid sample of the chunk and the surface
    // this level draws over it, in height units.
    float Error = 0.0f;
    // The first group holds the triangles that touch no edge. Variant 0 of
    // every group follows it in Indices, so a chunk at the level of all its
    // neighbours is one range.
    std::vector<TerrainLevelGroup> Groups;
};

struct TerrainChunkLod {
    std::uint32_t ChunkRow = 0, ChunkColumn = 0;  // place among the chunks
    unsigned BaseVertex = 0;                      // grid index of the chunk's first sample
    std::vector<TerrainChunkLevel> Levels;
};

// Every level of every chunk of a grid, chunks in the order of
// TerrainChunkIndices. Indices count from the chunk's BaseVertex:
// (row - first row) x columns + (column - first column).
struct TerrainLod {
    std::uint32_t ChunkRows = 0, ChunkColumns = 0;
    std::uint32_t LevelCount = 0;
    std::vector<TerrainChunkLod> Chunks;
    std::vector<unsigned> Indices;
    unsigned LargestIndex = 0;
};

// The levels of the grid's chunks of up to `chunkCells` x `chunkCells` cells,
// each split into two triangles as TerrainIndices splits them, so level 0
// draws the full grid's very triangles.
TerrainLod BuildTerrainLod(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns,
                           std::uint32_t chunkCells);

// How many pixels of a `targetPixels`-sized target a point of the box
// (min, max in grid space) moves at most when it rises by one grid height
// unit, under `clipFromGrid` (perspective or orthographic). Infinite when
// the box reaches the eye's plane.
float PixelsPerHeightUnit(const glm::mat4& clipFromGrid, glm::vec2 targetPixels, const glm::vec3& min,
                          const glm::vec3& max);

// Per chunk, the coarsest level whose Error moves no point of the chunk by
// more than `maxPixels` on the target (level 0 where none does).
std::vector<std::uint8_t> TerrainLevelsFor(const TerrainLod& lod, const std::vector<TerrainChunk>& chunks,
                                           const glm::mat4& clipFromGrid, glm::vec2 targetPixels, float maxPixels);

// Appends the index ranges that draw chunk `chunk` at levels[chunk], its
// edges at the coarser of its own and the neighbour's level; ranges that
// follow each other in Indices are joined.
void AppendChunkRanges(const TerrainLod& lod, unsigned chunk, const std::vector<std::uint8_t>& levels,
                       std::vector<TerrainIndexRange>& ranges);
