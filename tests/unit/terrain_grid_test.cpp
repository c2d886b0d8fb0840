/*
 * Follows terrain data from raw bytes to a drawable grid, testing each step alone: reading
 * samples, scaling them to heights, smoothing, building vertices with normals, and building
 * indices. Samples are row-major throughout, so row i and column j are at i * columns + j. Row 0
 * lies at the largest z and column 0 at the smallest x, which decides the signs of the expected
 * normals and the winding of the triangles. Most expected values are worked out by hand; the
 * whole-grid smoothing is also compared with the function for a single sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>

#include "../support/TemporaryFolder.h"
#include "terrain/HeightMap.h"  // ReadRawHeights
#include "terrain/TerrainGrid.h"

namespace fs = std::filesystem;

namespace {

// Sets only the size and spacing; the other fields keep their defaults. The tests pass heights
// that are already scaled, so the height fields do not matter to most of them.
HeightMapInfo Info(std::uint32_t rows, std::uint32_t columns, float spacing = 1.0f) {
    HeightMapInfo info;
    info.Rows = rows;
    info.Columns = columns;
    info.CellSpacing = spacing;
    return info;
}

// These three readers share one layout of eight floats per vertex: position at 0 to 2, texture
// coordinates at 3 and 4, normal at 5 to 7. A change to that layout must be made in all three.
glm::vec3 PositionOf(const std::vector<float>& vertices, size_t k) {
    return {vertices[k * 8], vertices[k * 8 + 1], vertices[k * 8 + 2]};
}
glm::vec2 TexCoordOf(const std::vector<float>& vertices, size_t k) {
    return {vertices[k * 8 + 3], vertices[k * 8 + 4]};
}
glm::vec3 NormalOf(const std::vector<float>& vertices, size_t k) {
    return {vertices[k * 8 + 5], vertices[k * 8 + 6], vertices[k * 8 + 7]};
}

// --- RAW reading ---

TEST(ReadRawHeights, ShortFilesReadZerosAndExtraBytesAreIgnored) {
    const TemporaryFolder files("terrain-grid");
    const fs::path path = files / "read.raw";
    struct Case {
        std::string Content;
        size_t Count;
        std::vector<unsigned char> Expected;
    };
    // The last row gives the string its length, because a zero byte would otherwise end the
    // content after the first character.
    const Case cases[] = {
        {"\x01\x02\x03", 5, {1, 2, 3, 0, 0}},                // short file
        {"\x01\x02\x03\x04\x05\x06", 4, {1, 2, 3, 4}},       // longer file
        {"", 3, {0, 0, 0}},                                  // empty file
        {std::string("\xff\x00\x80", 3), 3, {255, 0, 128}},  // unsigned bytes, zero included
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the read. Opening it also empties the file left by the previous row.
        std::ofstream(path, std::ios::binary) << c.Content;
        const auto bytes = ReadRawHeights(path.string(), c.Count);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.Expected) << "file of " << c.Content.size() << " bytes, " << c.Count << " wanted";
    }
    // A missing file gives no value at all, unlike an empty file, which gives zeros.
    fs::remove(path);
    EXPECT_FALSE(ReadRawHeights(path.string(), 4).has_value());
}

TEST(ScaleHeights, SampleTimesScalePlusOffset) {
    // For example, 128 * 5 - 500 = 140. The byte 255 must count as 255 and not as a negative
    // number.
    const std::vector<float> heights = ScaleHeights({0, 1, 128, 255}, 5.0f, -500.0f);
    EXPECT_EQ(heights, (std::vector<float>{-500.0f, -495.0f, 140.0f, 775.0f}));
    EXPECT_FLOAT_EQ(ScaleHeights({255}, 1.56f, 0.0f)[0], 397.8f);
}

// --- Smoothing ---

TEST(Smoothing, SpikeSpreadsByParityGroups) {
    // 3 x 3 zeros with 1 at the centre.
    std::vector<float> heights(9, 0.0f);
    heights[4] = 1.0f;
    const std::vector<float> smooth = SmoothHeights(heights, 3, 3);
    // The centre weighs a quarter in its own result. A corner has the spike as its only diagonal
    // neighbour and takes the full quarter; a side sample shares that quarter among three
    // neighbours, giving 1/12.
    const std::vector<float> expected = {0.25f, 1 / 12.0f, 0.25f, 1 / 12.0f, 0.25f, 1 / 12.0f, 0.25f, 1 / 12.0f, 0.25f};
    for (size_t k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(smooth[k], expected[k]) << "sample " << k;
}

TEST(Smoothing, NeighbourWeightDependsOnTheParityOfItsIndices) {
    // A single 1 in a field of zeros; the smoothed value at `at` is its share.
    struct Case {
        std::uint32_t Rows, Columns;
        std::uint32_t HotRow, HotColumn, AtRow, AtColumn;
        float Expected;
    };
    // Neighbours whose row and column add up to an odd number share one half, the others share one
    // quarter, and the sample itself has the last quarter. Each share is divided by the neighbours
    // that exist: four sides give 0.5 / 4 = 0.125, but a corner has only two, giving 0.5 / 2 =
    // 0.25.
    const Case cases[] = {
        {3, 3, 1, 0, 1, 1, 0.125f},    // i + j even: side neighbours form the half-weight group
        {3, 3, 0, 0, 1, 1, 0.0625f},   // ... diagonal neighbours the quarter-weight group
        {4, 4, 0, 1, 1, 2, 0.125f},    // i + j odd: now the diagonals weigh half
        {4, 4, 0, 2, 1, 2, 0.0625f},   // ... and the sides a quarter
        {4, 4, 1, 2, 1, 2, 0.25f},     // the centre always a quarter
        {4, 4, 3, 3, 1, 1, 0.0f},      // outside the 3 x 3 neighbourhood
        {4, 5, 0, 1, 0, 0, 0.25f},     // corner: two sides share one half
        {4, 5, 0, 1, 0, 2, 1 / 6.0f},  // edge: three side neighbours share one half
        {4, 5, 1, 1, 0, 2, 0.125f},    // ... two diagonal neighbours one quarter
    };
    for (const Case& c : cases) {
        std::vector<float> heights(static_cast<size_t>(c.Rows) * c.Columns, 0.0f);
        heights[c.HotRow * c.Columns + c.HotColumn] = 1.0f;
        EXPECT_FLOAT_EQ(SmoothHeights(heights, c.Rows, c.Columns)[c.AtRow * c.Columns + c.AtColumn], c.Expected)
            << "1 at (" << c.HotRow << "," << c.HotColumn << "), read at (" << c.AtRow << "," << c.AtColumn << ") of "
            << c.Rows << "x" << c.Columns;
    }
}

TEST(Smoothing, WholeGridPassAgreesWithThePerSampleRule) {
    const std::uint32_t rows = 7, columns = 9;
    std::vector<float> heights(rows * columns);
    // Since 37 leaves 4 when divided by 11, the values jump about, and with nine columns no sample
    // equals one of its eight neighbours. A wrong neighbour or weight is therefore likely to show.
    for (size_t k = 0; k < heights.size(); ++k) heights[k] = static_cast<float>((k * 37) % 11) * 1.56f - 3.0f;
    const std::vector<float> smooth = SmoothHeights(heights, rows, columns);
    // The comparison is exact, so both functions must add and divide in the same order; a
    // rearranged sum could differ in its last bits.
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t j = 0; j < columns; ++j)
            EXPECT_EQ(smooth[i * columns + j], SmoothedHeightAt(heights, rows, columns, i, j)) << i << "," << j;
}

TEST(Smoothing, SingleRowOrColumnStaysAWeightedMean) {
    // One group is always empty on a grid one sample wide.
    for (auto [rows, columns] : {std::pair{1u, 6u}, {6u, 1u}, {1u, 1u}}) {
        // A flat field shows whether the weights still add up to 1. In a single row an even column
        // has only 1/4 + 1/2 to use, and without correction 4 would become 3.
        const std::vector<float> flat(rows * columns, 4.0f);
        for (float h : SmoothHeights(flat, rows, columns)) EXPECT_FLOAT_EQ(h, 4.0f) << rows << "x" << columns;
        std::vector<float> ramp(rows * columns);
        for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k);
        // A weighted mean stays between the smallest and largest input, here 0 and the last index.
        // Dividing by the size of an empty group would show up as a value that is not finite.
        for (float h : SmoothHeights(ramp, rows, columns)) {
            EXPECT_TRUE(std::isfinite(h));
            EXPECT_GE(h, 0.0f);
            EXPECT_LE(h, static_cast<float>(ramp.size() - 1));
        }
    }
}

// --- Vertices and normals ---

TEST(TerrainVertices, ZeroMapIsAFlatCentredGridFacingUp) {
    HeightMapInfo info = Info(512, 512);
    info.HeightScale = 1.56f;
    const std::vector<unsigned char> zeros(512 * 512, 0);
    // Runs the full chain on a large map, where zeros must come through scaling and smoothing as
    // exactly 0 for the equality checks below.
    const std::vector<float> heights = SmoothHeights(ScaleHeights(zeros, 1.56f, 0), 512, 512);
    const std::vector<float> vertices = TerrainVertices(heights, info);
    ASSERT_EQ(vertices.size(), 512u * 512u * 8u);
    for (size_t k = 0; k < 512u * 512u; ++k) {
        ASSERT_EQ(PositionOf(vertices, k).y, 0.0f) << k;
        ASSERT_EQ(NormalOf(vertices, k), glm::vec3(0, 1, 0)) << k;
    }
    // Row 0 at the largest z, column 0 at the smallest x.
    EXPECT_EQ(PositionOf(vertices, 0), glm::vec3(-255.5f, 0.0f, 255.5f));
    // The grid is centred, so its half width is (512 - 1) / 2 = 255.5. Index 511 is the last
    // column of row 0.
    EXPECT_EQ(PositionOf(vertices, 511), glm::vec3(255.5f, 0.0f, 255.5f));
    EXPECT_EQ(PositionOf(vertices, 512 * 512 - 1), glm::vec3(255.5f, 0.0f, -255.5f));
    EXPECT_EQ(TexCoordOf(vertices, 0), glm::vec2(0, 0));
    EXPECT_EQ(TexCoordOf(vertices, 511), glm::vec2(1, 0));
    EXPECT_EQ(TexCoordOf(vertices, 512 * 512 - 1), glm::vec2(1, 1));
}

TEST(TerrainVertices, SpacingScalesTheGridAndTheSlopes) {
    // Heights rise by 4 per column (along x) on a 5 x 6 grid with spacing 2:
    // slope 2, so the interior normal is (-2, 1, 0) / sqrt(5).
    const HeightMapInfo info = Info(5, 6, 2.0f);
    std::vector<float> heights(30);
    for (size_t k = 0; k < 30; ++k) heights[k] = 4.0f * static_cast<float>(k % 6);
    const std::vector<float> vertices = TerrainVertices(heights, info);
    // Six columns with spacing 2 span 10 units and five rows span 8, hence x = -5 and z = 4 at the
    // first vertex. Spacing leaves the heights alone: the last column is at 4 * 5 = 20.
    EXPECT_EQ(PositionOf(vertices, 0), glm::vec3(-5.0f, 0.0f, 4.0f));
    EXPECT_EQ(PositionOf(vertices, 29), glm::vec3(5.0f, 20.0f, -4.0f));
    // Vertex 8 is row 1, column 2: u = 2 / 5 and v = 1 / 4. Texture coordinates do not depend on
    // the spacing.
    EXPECT_FLOAT_EQ(TexCoordOf(vertices, 8).x, 0.4f);
    EXPECT_FLOAT_EQ(TexCoordOf(vertices, 8).y, 0.25f);
    const glm::vec3 sloped = glm::vec3(-2, 1, 0) / std::sqrt(5.0f);
    for (std::uint32_t i = 0; i < 5; ++i)
        for (std::uint32_t j = 0; j < 6; ++j) {
            // Normals are computed for rows and columns 2 .. n - 2 only.
            const bool computed = i >= 2 && i <= 3 && j >= 2 && j <= 4;
            const glm::vec3 n = NormalOf(vertices, i * 6 + j);
            // Vertices outside the computed range keep the straight-up normal, even though the
            // slope there is the same.
            const glm::vec3 expected = computed ? sloped : glm::vec3(0, 1, 0);
            EXPECT_NEAR(glm::length(n - expected), 0.0f, 1e-6f) << i << "," << j;
        }
}

TEST(TerrainVertices, NormalLeansTowardsTheLowerSide) {
    // Heights fall with the row index, i.e. towards -z: the surface faces -z.
    const HeightMapInfo info = Info(5, 5);
    std::vector<float> heights(25);
    for (size_t k = 0; k < 25; ++k) heights[k] = -3.0f * static_cast<float>(k / 5);
    // Row 2, column 2 is inside the range whose normals are computed; a vertex nearer the first
    // edges would only give (0, 1, 0).
    const glm::vec3 n = NormalOf(TerrainVertices(heights, info), 2 * 5 + 2);
    EXPECT_NEAR(glm::length(n - glm::vec3(0, 1, -3) / std::sqrt(10.0f)), 0.0f, 1e-6f);
}

// With one row or column, the count minus one is zero, and dividing by it would put NaN or
// infinity into the vertices.
TEST(TerrainVertices, SingleRowOrColumnHasFiniteTexCoords) {
    for (auto [rows, columns] : {std::pair{1u, 4u}, {4u, 1u}}) {
        const std::vector<float> vertices = TerrainVertices(std::vector<float>(4, 1.0f), Info(rows, columns));
        ASSERT_EQ(vertices.size(), 32u);
        for (float value : vertices) EXPECT_TRUE(std::isfinite(value)) << rows << "x" << columns;
    }
}

// --- Indices ---

TEST(TerrainIndices, SixPerCellNoneWithoutCells) {
    // The 3 x 7 and 7 x 3 grids have the same number of cells, 12, but different row lengths.
    // Sizes with a 1 have no cells.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{512, 512}, {2, 2}, {3, 7}, {7, 3},
                                                             {1, 9},     {9, 1}, {1, 1}};
    for (auto [rows, columns] : sizes) {
        const std::vector<unsigned> indices = TerrainIndices(rows, columns);
        const size_t expected = rows > 1 && columns > 1 ? 6u * (rows - 1) * (columns - 1) : 0u;
        EXPECT_EQ(indices.size(), expected) << rows << "x" << columns;
        for (unsigned index : indices) ASSERT_LT(index, rows * columns) << rows << "x" << columns;
    }
    EXPECT_EQ(TerrainIndices(512, 512).size(), 1566726u);
}

TEST(TerrainIndices, CellsInRowOrderWithTrianglesFacingUp) {
    const std::vector<unsigned> indices = TerrainIndices(3, 4);
    // Each cell gives top-left, top-right, bottom-left, then bottom-left, top-right, bottom-right,
    // so the shared edge runs from top-right to bottom-left. The first cell of a 3 x 4 grid is 0,
    // 1, 4 and 4, 1, 5; the second starts one column on.
    EXPECT_EQ(std::vector<unsigned>(indices.begin(), indices.begin() + 12),
              (std::vector<unsigned>{0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6}));
    EXPECT_EQ(std::vector<unsigned>(indices.end() - 6, indices.end()), (std::vector<unsigned>{6, 7, 10, 10, 7, 11}));
    // Counter-clockwise seen from +y: the face normal of every triangle points up.
    const std::vector<float> vertices = TerrainVertices(std::vector<float>(12, 0.0f), Info(3, 4));
    for (size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = PositionOf(vertices, indices[t]), b = PositionOf(vertices, indices[t + 1]),
                        c = PositionOf(vertices, indices[t + 2]);
        // In the first triangle b - a points to +x and c - a to -z, as rows advance towards -z;
        // their cross product is (0, 1, 0). Swapping two corners would make it negative.
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3;
    }
}

}  // namespace
