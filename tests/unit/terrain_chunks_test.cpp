/*
 * Checks how a terrain grid is cut into chunks and how those chunks are culled and ordered for
 * drawing. The first tests build vertices from a height ramp, regroup the grid's indices by chunk
 * and compare them with the plain index list. The next suite tests single boxes against a
 * perspective clip volume. The last combines both steps: it chunks a flat grid and expects the
 * indices of the visible chunks, nearest first, for several cameras. Each suite takes its rows
 * from a table, and the row's name becomes part of the test's name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "../support/TestGrids.h"
#include "mesh/ClipVolume.h"
#include "terrain/TerrainGrid.h"

namespace {

// Heights rising along the row-major sample index, so bounds differ per chunk.
std::vector<float> Ramp(std::uint32_t rows, std::uint32_t columns) {
    std::vector<float> heights(static_cast<size_t>(rows) * columns);
    // The largest grid here has 9 * 9 = 81 samples, so the remainder never wraps and each sample
    // has a height of its own.
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 97);
    return heights;
}

using Triangle = std::array<unsigned, 3>;

// Splits an index list into triples, keeping the order of the corners so that a flipped winding
// compares as different. Writing the condition as i + 2 < size keeps an empty list from
// underflowing, and one or two left-over indices are dropped.
std::vector<Triangle> Triangles(const std::vector<unsigned>& indices) {
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) out.push_back({indices[i], indices[i + 1], indices[i + 2]});
    return out;
}

// ChunkCells is the side of a chunk in cells, not samples. ExpectedChunks is the cells along each
// axis divided by it, rounded up, then multiplied: 10 x 7 samples are 9 x 6 cells, which in chunks
// of 4 make 3 * 2 = 6.
struct ChunkCase {
    std::string Name;
    std::uint32_t Rows, Columns, ChunkCells;
    size_t ExpectedChunks;
};

class TerrainChunking : public ::testing::TestWithParam<ChunkCase> {};

// Chunking only regroups: every triangle of the grid, with its winding, once;
// each chunk's range holds whole triangles and its bounds hold its vertices.
TEST_P(TerrainChunking, RegroupsTheSameTrianglesIntoRangesWithTheirBounds) {
    const ChunkCase& c = GetParam();
    const HeightMapInfo info = Grid(c.Rows, c.Columns);
    const std::vector<float> vertices = TerrainVertices(Ramp(c.Rows, c.Columns), info);
    std::vector<TerrainChunk> chunks;
    const std::vector<unsigned> chunked = TerrainChunkIndices(c.Rows, c.Columns, c.ChunkCells, vertices, chunks);
    const std::vector<unsigned> plain = TerrainIndices(c.Rows, c.Columns);

    // Chunking changes the order of the triangles, so both lists are sorted before comparing.
    // Equal sorted lists also rule out a triangle drawn twice or left out.
    std::vector<Triangle> a = Triangles(chunked), b = Triangles(plain);
    ASSERT_EQ(chunked.size(), plain.size());
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    ASSERT_EQ(chunks.size(), c.ExpectedChunks);
    // Holds where the next range must start. Beginning at 0 and ending at the index count, it
    // shows that the ranges cover the whole list without overlap.
    unsigned next = 0;
    for (const TerrainChunk& chunk : chunks) {
        EXPECT_EQ(chunk.FirstIndex, next) << "chunks follow each other without gaps";
        EXPECT_EQ(chunk.IndexCount % 6, 0u) << "whole cells";
        for (unsigned i = chunk.FirstIndex; i < chunk.FirstIndex + chunk.IndexCount; ++i) {
            const size_t at = static_cast<size_t>(chunked[i]) * TerrainFloatsPerVertex;
            const glm::vec3 p(vertices[at], vertices[at + 1], vertices[at + 2]);
            // The bounds are inclusive, since the extreme vertices lie exactly on them.
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, chunk.Min)) && glm::all(glm::lessThanEqual(p, chunk.Max)))
                << "vertex " << chunked[i] << " outside its chunk's bounds";
        }
        next = chunk.FirstIndex + chunk.IndexCount;
    }
    EXPECT_EQ(next, chunked.size());
}

INSTANTIATE_TEST_SUITE_P(Grids, TerrainChunking,
                         ::testing::Values(ChunkCase{"OneChunkGrid", 4, 5, 32, 1},
                                           ChunkCase{"ExactMultiple", 9, 9, 4, 4},
                                           ChunkCase{"RaggedEdges", 10, 7, 4, 6},
                                           ChunkCase{"ChunkOfOneCell", 3, 4, 1, 6},
                                           ChunkCase{"SingleRowHasNone", 1, 8, 4, 0}),
                         [](const auto& row) { return row.param.Name; });

// Here the lists are compared unsorted: with 5 x 4 cells inside one chunk of 32, even the order of
// the triangles must stay the same.
TEST(TerrainChunking, GridWithinOneChunkKeepsThePlainOrder) {
    const HeightMapInfo info = Grid(6, 5);
    const std::vector<float> vertices = TerrainVertices(Ramp(6, 5), info);
    std::vector<TerrainChunk> chunks;
    EXPECT_EQ(TerrainChunkIndices(6, 5, 32, vertices, chunks), TerrainIndices(6, 5));
}

struct BoxCase {
    std::string Name;
    glm::vec3 Min, Max;
    bool Outside;
};

class ClipVolumeCulling : public ::testing::TestWithParam<BoxCase> {};

// A camera at the origin looking down -z, 90 degrees wide, near 1, far 100.
TEST_P(ClipVolumeCulling, BoxesWhollyOutsideOnePlaneAreCulled) {
    const glm::mat4 clip = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
    const BoxCase& c = GetParam();
    EXPECT_EQ(BoxOutsideClipVolume(clip, c.Min, c.Max), c.Outside);
}

// With a 90 degree view the side planes are at |x| = -z. A box ending at x = -20 is outside at
// depths 10 to 12, while one ending at x = -9 reaches in. The box around the camera has corners
// beyond the far plane and others behind the near plane, but no single plane has them all outside,
// so it must be kept.
INSTANTIATE_TEST_SUITE_P(Boxes, ClipVolumeCulling,
                         ::testing::Values(BoxCase{"Ahead", {-1, -1, -12}, {1, 1, -10}, false},
                                           BoxCase{"Behind", {-1, -1, 2}, {1, 1, 4}, true},
                                           BoxCase{"StraddlesTheNearPlane", {-1, -1, -2}, {1, 1, 2}, false},
                                           BoxCase{"BeyondTheFarPlane", {-1, -1, -300}, {1, 1, -200}, true},
                                           BoxCase{"LeftOfTheView", {-40, -1, -12}, {-20, 1, -10}, true},
                                           BoxCase{
                                               "ReachesIntoTheViewFromTheLeft", {-40, -1, -12}, {-9, 1, -10}, false},
                                           BoxCase{"AboveTheView", {-1, 30, -12}, {1, 40, -10}, true},
                                           BoxCase{"SurroundsTheCamera", {-500, -500, -500}, {500, 500, 500}, false}),
                         [](const auto& row) { return row.param.Name; });

// Expected lists positions in the chunk array, not index offsets, and leaves out chunks that are
// culled.
struct OrderCase {
    std::string Name;
    glm::mat4 ClipFromGrid;
    std::vector<unsigned> Expected;
};

class ChunkDrawOrder : public ::testing::TestWithParam<OrderCase> {};

// A flat 8 x 8-cell grid in four chunks: 0 at -x/+z, 1 at +x/+z, 2 at -x/-z, 3 at +x/-z.
TEST_P(ChunkDrawOrder, VisibleChunksComeNearestFirst) {
    const HeightMapInfo info = Grid(9, 9);
    const std::vector<float> vertices = TerrainVertices(std::vector<float>(81, 0.0f), info);
    std::vector<TerrainChunk> chunks;
    // Only the chunks are needed here, so the returned indices are dropped.
    TerrainChunkIndices(9, 9, 4, vertices, chunks);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(VisibleChunksNearestFirst(chunks, GetParam().ClipFromGrid), GetParam().Expected);
}

// Builds the combined projection and view matrix for a camera at eye looking towards at. The up
// vector is +y, so the view must not be straight up or down, where lookAt has no sideways
// direction.
glm::mat4 LookingFrom(const glm::vec3& eye, const glm::vec3& at = glm::vec3(0.0f)) {
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
           glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Chunks at equal distance keep their array order: from the corner at +x/-z, chunk 3 is nearest, 1
// and 2 tie and 0 is last. The orthographic row needs depth along the view, because w is 1 for
// every point under such a projection; ordering by w would leave 0, 1, 2, 3 instead of 0, 2, 1, 3.
INSTANTIATE_TEST_SUITE_P(
    Views, ChunkDrawOrder,
    ::testing::Values(OrderCase{"FromTheFront", LookingFrom({0, 5, 20}), {0, 1, 2, 3}},
                      OrderCase{"FromBehind", LookingFrom({0, 5, -20}), {2, 3, 0, 1}},
                      OrderCase{"FromACornerTiesKeepTheirOrder", LookingFrom({20, 5, -20}), {3, 1, 2, 0}},
                      OrderCase{"FromAboveTheFrontEdge", LookingFrom({0, 3, 4.5f}, {0, 0, 0.5f}), {0, 1, 2, 3}},
                      OrderCase{"OrthographicFromTheLeft",
                                glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 1.0f, 40.0f) *
                                    glm::lookAt(glm::vec3(-20, 0, 0), glm::vec3(0.0f), glm::vec3(0, 1, 0)),
                                {0, 2, 1, 3}},
                      OrderCase{"LookingAwayShowsNone", LookingFrom({0, 5, 20}, {0, 5, 40}), {}}),
    [](const auto& row) { return row.param.Name; });

}  // namespace
