#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "../support/TestGrids.h"
#include "terrain/TerrainGrid.h"

namespace {

std::vector<float> RandomHeights(std::uint32_t rows, std::uint32_t columns, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> height(0.0f, 40.0f);
    std::vector<float> heights(static_cast<size_t>(rows) * columns);
    for (float& h : heights) h = height(random);
    return heights;
}

// Grid samples of the triangles that draw every chunk at `levels`, as
// triples of grid sample indices.
std::vector<std::array<unsigned, 3>> DrawnTriangles(const TerrainLod& lod, const std::vector<std::uint8_t>& levels) {
    std::vector<std::array<unsigned, 3>> triangles;
    for (unsigned chunk = 0; chunk < lod.Chunks.size(); ++chunk) {
        std::vector<TerrainIndexRange> ranges;
        AppendChunkRanges(lod, chunk, levels, ranges);
        for (const TerrainIndexRange& range : ranges)
            for (unsigned k = range.First; k < range.First + range.Count; k += 3)
                triangles.push_back({lod.Chunks[chunk].BaseVertex + lod.Indices[k],
                                     lod.Chunks[chunk].BaseVertex + lod.Indices[k + 1],
                                     lod.Chunks[chunk].BaseVertex + lod.Indices[k + 2]});
    }
    return triangles;
}

// Twice the signed area in cells (column right, row down), positive for the
// winding of TerrainIndices, counter-clockwise from +y.
long long TwiceArea(const std::array<unsigned, 3>& t, std::uint32_t columns) {
    const auto x = [&](unsigned k) { return static_cast<long long>(k % columns); };
    const auto z = [&](unsigned k) { return static_cast<long long>(k / columns); };
    return (x(t[1]) - x(t[0])) * (z(t[2]) - z(t[0])) - (x(t[2]) - x(t[0])) * (z(t[1]) - z(t[0]));
}

}  // namespace

TEST(TerrainLod, LevelCountReachesTheWholeChunk) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {31, 5}, {32, 6}};
    for (const auto& [cells, levels] : cases) EXPECT_EQ(TerrainLevelCount(cells), levels) << cells << " cells";
}

// The drawn surface is closed: every triangle side inside the grid is shared
// by exactly two triangles, in opposite directions (a side a neighbour does
// not share is a crack), the grid's outline is drawn once, and the triangles,
// none turned over, cover the grid's area exactly once. (A triangle whose
// corners an edge's stitching moved onto one line stands upright and closes
// the gap under that line.)
TEST(TerrainLod, AnyMixOfLevelsDrawsTheGridWithoutCracksOrOverlaps) {
    struct Case {
        std::uint32_t Rows, Columns, ChunkCells;
    };
    // Whole chunks, a narrower last chunk, a last chunk one cell thin, one chunk.
    const Case cases[] = {{65, 65, 32}, {70, 45, 16}, {34, 66, 32}, {9, 9, 8}, {5, 12, 4}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const TerrainLod lod = BuildTerrainLod(RandomHeights(c.Rows, c.Columns, 3), c.Rows, c.Columns, c.ChunkCells);
        ASSERT_EQ(lod.Chunks.size(), static_cast<size_t>(lod.ChunkRows) * lod.ChunkColumns);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<std::uint8_t> levels(lod.Chunks.size());
            for (auto& level : levels) level = static_cast<std::uint8_t>(random() % lod.LevelCount);
            if (trial == 0) std::fill(levels.begin(), levels.end(), 0);
            std::map<std::pair<unsigned, unsigned>, int> sides;  // directed side -> count
            long long area = 0;
            for (const auto& t : DrawnTriangles(lod, levels)) {
                const long long twice = TwiceArea(t, c.Columns);
                ASSERT_GE(twice, 0) << "a triangle turned over";
                area += twice;
                for (int k = 0; k < 3; ++k) ++sides[{t[k], t[(k + 1) % 3]}];
            }
            EXPECT_EQ(area, 2LL * (c.Rows - 1) * (c.Columns - 1)) << c.Rows << " x " << c.Columns;
            for (const auto& [side, count] : sides) {
                ASSERT_EQ(count, 1) << "side drawn twice in one direction";
                const unsigned a = side.first, b = side.second;
                const bool outline =
                    (a / c.Columns == b / c.Columns && (a / c.Columns == 0 || a / c.Columns == c.Rows - 1)) ||
                    (a % c.Columns == b % c.Columns && (a % c.Columns == 0 || a % c.Columns == c.Columns - 1));
                if (!outline) {
                    ASSERT_EQ(sides.count({b, a}), 1u) << "crack along the side " << a << "-" << b << " of a " << c.Rows
                                                       << " x " << c.Columns << " grid, trial " << trial;
                }
            }
        }
    }
}

TEST(TerrainLod, FullDetailDrawsEveryCellAsTwoTriangles) {
    const TerrainLod lod = BuildTerrainLod(RandomHeights(40, 70, 1), 40, 70, 32);
    const std::vector<std::uint8_t> levels(lod.Chunks.size(), 0);
    EXPECT_EQ(DrawnTriangles(lod, levels).size(), 2u * 39u * 69u);
    for (const TerrainChunkLod& chunk : lod.Chunks) {
        EXPECT_EQ(chunk.Levels[0].Error, 0.0f);
        std::vector<TerrainIndexRange> ranges;
        AppendChunkRanges(lod, static_cast<unsigned>(&chunk - lod.Chunks.data()), levels, ranges);
        EXPECT_EQ(ranges.size(), 1u) << "a chunk at its neighbours' level is one range";
    }
}

TEST(TerrainLod, ErrorIsTheLargestHeightMissedByALevel) {
    // A plane is drawn exactly at every level; a spike on an odd sample is
    // missed by every coarser level by its whole height.
    const std::uint32_t n = 17;
    std::vector<float> plane(n * n), spike(n * n, 1.0f);
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            plane[r * n + c] = 0.5f * static_cast<float>(r) - 2.0f * static_cast<float>(c);
    spike[5 * n + 7] = 9.0f;
    const TerrainLod flat = BuildTerrainLod(plane, n, n, 16);
    const TerrainLod spiky = BuildTerrainLod(spike, n, n, 16);
    ASSERT_EQ(flat.LevelCount, 5u);
    for (std::uint32_t level = 0; level < flat.LevelCount; ++level) {
        EXPECT_NEAR(flat.Chunks[0].Levels[level].Error, 0.0f, 1e-4f) << "level " << level;
        EXPECT_FLOAT_EQ(spiky.Chunks[0].Levels[level].Error, level == 0 ? 0.0f : 8.0f) << "level " << level;
    }
}

TEST(TerrainLod, OneHeightUnitInPixelsOnTheTarget) {
    const glm::vec3 min(-1.0f, 0.0f, -1.0f), max(1.0f, 0.0f, 1.0f);
    // Orthographic, looking straight along -z at the box: 20 units across 200 pixels.
    const glm::mat4 ortho = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f) *
                            glm::lookAt(glm::vec3(0, 0, 50), glm::vec3(0), glm::vec3(0, 1, 0));
    EXPECT_NEAR(PixelsPerHeightUnit(ortho, {200, 200}, min, max), 10.0f, 1e-3f);
    EXPECT_NEAR(PixelsPerHeightUnit(ortho, {400, 100}, min, max), 5.0f, 1e-3f);
    // Perspective, eye level with a box 100 units ahead: one unit there is
    // about (height / 2) x cot(fov / 2) / 100 pixels, a little more near the
    // box's front, never less.
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 16.0f / 9.0f, 1.0f, 1000.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 101), glm::vec3(0), glm::vec3(0, 1, 0));
    const float atCentre = 540.0f / std::tan(glm::radians(22.5f)) / 100.0f;
    const float pixels = PixelsPerHeightUnit(projection * view, {1920, 1080}, min, max);
    EXPECT_GE(pixels, atCentre);
    EXPECT_LE(pixels, 1.1f * atCentre);
    // Farther is fewer pixels; a box around the eye is unbounded.
    EXPECT_LT(PixelsPerHeightUnit(projection * glm::lookAt(glm::vec3(0, 0, 401), glm::vec3(0), glm::vec3(0, 1, 0)),
                                  {1920, 1080}, min, max),
              pixels / 3.0f);
    const glm::mat4 inside = projection * glm::lookAt(glm::vec3(0, 0, 0.5f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    EXPECT_TRUE(std::isinf(PixelsPerHeightUnit(inside, {1920, 1080}, min, max)));
}

TEST(TerrainLod, ChunksFartherAwayGetCoarserLevels) {
    const std::uint32_t rows = 33, columns = 257;  // one row of eight chunks along x
    std::vector<float> heights = RandomHeights(rows, columns, 5);
    std::vector<TerrainChunk> chunks;
    HeightMapInfo info = Grid(rows, columns);
    info.CellSpacing = 1.0f;
    TerrainChunkIndices(rows, columns, 32, TerrainVertices(heights, info), chunks);
    const TerrainLod lod = BuildTerrainLod(heights, rows, columns, 32);
    ASSERT_EQ(chunks.size(), 8u);
    // Looking along +x from beyond the grid's low-x end.
    const glm::mat4 clip = glm::perspective(glm::radians(45.0f), 16.0f / 9.0f, 1.0f, 5000.0f) *
                           glm::lookAt(glm::vec3(-140, 20, 0), glm::vec3(0, 20, 0), glm::vec3(0, 1, 0));
    const std::vector<std::uint8_t> strict = TerrainLevelsFor(lod, chunks, clip, {1920, 1080}, 1.0f);
    const std::vector<std::uint8_t> loose = TerrainLevelsFor(lod, chunks, clip, {1920, 1080}, 400.0f);
    for (size_t k = 0; k < chunks.size(); ++k) {
        const float pixels = PixelsPerHeightUnit(clip, {1920, 1080}, chunks[k].Min, chunks[k].Max);
        for (const auto* levels : {&strict, &loose}) {
            const float bound = levels == &strict ? 1.0f : 400.0f;
            const std::uint8_t level = (*levels)[k];
            if (level > 0) {
                EXPECT_LE(lod.Chunks[k].Levels[level].Error * pixels, bound) << "chunk " << k;
            }
            for (std::uint32_t coarser = level + 1u; coarser < lod.LevelCount; ++coarser) {
                EXPECT_GT(lod.Chunks[k].Levels[coarser].Error * pixels, bound) << "chunk " << k << " could be coarser";
            }
        }
        if (k > 0) {
            EXPECT_GE(loose[k], loose[k - 1]) << "chunk " << k;
        }
    }
    EXPECT_EQ(strict[0], 0) << "rough ground close by is drawn whole";
    EXPECT_GT(loose.back(), loose.front());
}
