/*
 * Turns a grid of height bytes into terrain geometry, in plain functions that share no state and
 * make no GL calls. Bytes are scaled, then smoothed, and the smoothed heights feed the vertices,
 * the full-detail chunk indices with their bounds, and the level-of-detail index lists. For each
 * view, chunks are culled and sorted, given a level from their projected height error, and turned
 * into index ranges whose edges match coarser neighbours. The chunk list and the level-of-detail
 * chunks are parallel arrays, so both have to be built with the same rows, columns and chunk size.
 * A separate query finds the surface height under a point by undoing the vertex placement.
 */
#include "terrain/TerrainGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "mesh/ClipVolume.h"

// Maps each byte linearly to a height, so results lie between offset and 255 x scale + offset.
// With scale 0.5 and offset -20, byte 100 becomes 30.
std::vector<float> ScaleHeights(const std::vector<unsigned char>& bytes, float scale, float offset) {
    std::vector<float> heights(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) heights[k] = static_cast<float>(bytes[k]) * scale + offset;
    return heights;
}

// Blends a sample with its up to eight neighbours: a quarter centre, half the mean of group A and
// a quarter the mean of group B. Row and column must lie inside a grid of at least one sample,
// because rows - 1 and columns - 1 would wrap around at zero.
float SmoothedHeightAt(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns, std::uint32_t row,
                       std::uint32_t column) {
    const std::size_t width = columns;
    const float centre = heights[row * width + column];
    // The window is clipped to the grid, so a border sample averages only the neighbours it has.
    // The counts below keep those means right: a corner of a larger grid has two side neighbours
    // and one diagonal one.
    const std::uint32_t r0 = row > 0 ? row - 1 : 0;
    const std::uint32_t r1 = std::min(row + 1, rows - 1);
    const std::uint32_t c0 = column > 0 ? column - 1 : 0;
    const std::uint32_t c1 = std::min(column + 1, columns - 1);
    float sumA = 0.0f, sumB = 0.0f;  // A: row and column of different parity; B: same parity
    unsigned countA = 0, countB = 0;
    for (std::uint32_t r = r0; r <= r1; ++r) {
        for (std::uint32_t c = c0; c <= c1; ++c) {
            if (r == row && c == column) continue;
            const float h = heights[r * width + c];
            // The parity is that of the neighbour's own position, not of its offset from the
            // centre. Around a centre with even row + column the sides land in A; around an odd
            // one the diagonals do.
            if ((r ^ c) & 1u) {
                sumA += h;
                ++countA;
            } else {
                sumB += h;
                ++countB;
            }
        }
    }
    if (countA != 0 && countB != 0)
        return 0.25f * centre + 0.5f * (sumA / static_cast<float>(countA)) +
               0.25f * (sumB / static_cast<float>(countB));
    // Only on grids one sample wide: weigh what is there.
    float weighted = 0.25f * centre;
    // Dividing by the weights actually used keeps the result a true mean. In a single column, row
    // 1 with height 3 and neighbours 5 and 7 has only group B, so it gives (0.75 + 1.5) / 0.5 =
    // 4.5. A lone sample gives 0.25 x centre / 0.25, its own height.
    float weight = 0.25f;
    if (countA != 0) {
        weighted += 0.5f * (sumA / static_cast<float>(countA));
        weight += 0.5f;
    }
    if (countB != 0) {
        weighted += 0.25f * (sumB / static_cast<float>(countB));
        weight += 0.25f;
    }
    return weighted / weight;
}

// Smooths the whole grid into a separate array, so every sample is blended from unsmoothed
// neighbours; writing in place would make the result depend on the visiting order. Border samples
// go through SmoothedHeightAt, and the others take a direct path without the clipping and
// counting.
std::vector<float> SmoothHeights(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns) {
    std::vector<float> out(heights.size());
    const std::size_t width = columns;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const bool interiorRow = i > 0 && i + 1 < rows;
        for (std::uint32_t j = 0; j < columns; ++j) {
            if (!interiorRow || j == 0 || j + 1 == columns) {
                out[i * width + j] = SmoothedHeightAt(heights, rows, columns, i, j);
                continue;
            }
            // Interior: all eight neighbours exist. Sums follow the visiting
            // order of SmoothedHeightAt so both give identical results.
            const float* above = &heights[(i - 1) * width + j];
            const float* here = &heights[i * width + j];
            const float* below = &heights[(i + 1) * width + j];
            // The brackets matter: floating-point addition is not associative, so regrouping these
            // sums could change the last bits and break the match with SmoothedHeightAt.
            const float sides = ((above[0] + here[-1]) + here[1]) + below[0];
            const float corners = ((above[-1] + above[1]) + below[-1]) + below[1];
            const bool sidesAreA = ((i + j) & 1u) == 0;  // side neighbours differ in parity when i + j is even
            const float meanA = (sidesAreA ? sides : corners) / 4.0f;
            const float meanB = (sidesAreA ? corners : sides) / 4.0f;
            out[i * width + j] = 0.25f * here[0] + 0.5f * meanA + 0.25f * meanB;
        }
    }
    return out;
}

// Writes eight floats per sample, row by row: position, texture coordinate, normal. The grid is
// centred on the origin in x and z, with x growing along a row and z falling from row to row.
// Three columns at spacing 2 have a half width of 2 and so x = -2, 0 and 2.
std::vector<float> TerrainVertices(const std::vector<float>& heights, const HeightMapInfo& info) {
    const std::uint32_t rows = info.Rows, columns = info.Columns;
    const std::size_t width = columns;
    const float s = info.CellSpacing;
    std::vector<float> vertices(static_cast<std::size_t>(rows) * width * TerrainFloatsPerVertex);
    const float halfWidth = s * static_cast<float>(columns - 1) / 2.0f;
    const float halfDepth = s * static_cast<float>(rows - 1) / 2.0f;
    // Texture coordinates run from 0 at the first sample to 1 at the last. An axis with a single
    // sample has no span to divide by, so its coordinate stays 0.
    const float uDenominator = columns > 1 ? static_cast<float>(columns - 1) : 0.0f;
    const float vDenominator = rows > 1 ? static_cast<float>(rows - 1) : 0.0f;
    for (std::uint32_t i = 0; i < rows; ++i) {
        const float z = halfDepth - static_cast<float>(i) * s;
        const float v = rows > 1 ? static_cast<float>(i) / vDenominator : 0.0f;
        float* out = &vertices[i * width * TerrainFloatsPerVertex];
        for (std::uint32_t j = 0; j < columns; ++j, out += TerrainFloatsPerVertex) {
            out[0] = static_cast<float>(j) * s - halfWidth;
            out[1] = heights[i * width + j];
            out[2] = z;
            out[3] = columns > 1 ? static_cast<float>(j) / uDenominator : 0.0f;
            out[4] = v;
            // Every normal starts out pointing straight up; the second pass replaces those it can
            // take from central differences.
            out[5] = 0.0f;
            out[6] = 1.0f;
            out[7] = 0.0f;
        }
    }
    const float twoS = 2.0f * s;
    // Written as i + 2 <= rows because rows - 2 would wrap around on a grid of fewer than two
    // rows. Inside these bounds a sample has a neighbour on both sides along each axis, and
    // samples outside them keep the upward normal.
    for (std::uint32_t i = 2; i + 2 <= rows; ++i) {
        for (std::uint32_t j = 2; j + 2 <= columns; ++j) {
            const std::size_t k = i * width + j;
            const float dx = (heights[k + 1] - heights[k - 1]) / twoS;
            // The previous row comes first because z falls as the row grows: row i - 1 lies at the
            // larger z, so this is the slope along +z.
            const float dz = (heights[k - width] - heights[k + width]) / twoS;
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            float* normal = &vertices[k * TerrainFloatsPerVertex + 5];
            // The normal of a height surface is (-dx, 1, -dz) scaled to unit length. A slope of 1
            // along x and 0 along z has length 1.414 and gives about (-0.707, 0.707, 0).
            normal[0] = -dx / length;
            normal[1] = 1.0f / length;
            normal[2] = -dz / length;
        }
    }
    return vertices;
}

// Splits each cell along its top right to bottom left diagonal. With positive spacing both
// triangles run counter-clockwise seen from above. TerrainSurfaceHeight and LevelError interpolate
// over the same split, so a different diagonal here would have to be carried into both.
std::vector<unsigned> TerrainIndices(std::uint32_t rows, std::uint32_t columns) {
    if (rows < 2 || columns < 2) return {};
    std::vector<unsigned> indices(6 * static_cast<std::size_t>(rows - 1) * (columns - 1));
    unsigned* out = indices.data();
    for (unsigned r = 0; r + 1 < rows; ++r) {
        for (unsigned c = 0; c + 1 < columns; ++c) {
            const unsigned topLeft = r * columns + c;
            const unsigned bottomLeft = topLeft + columns;
            out[0] = topLeft;
            out[1] = topLeft + 1;
            out[2] = bottomLeft;
            out[3] = bottomLeft;
            out[4] = topLeft + 1;
            out[5] = bottomLeft + 1;
            out += 6;
        }
    }
    return indices;
}

// Emits the same triangles as TerrainIndices, but chunk by chunk, so that each chunk owns one
// contiguous index range and a bounding box. Chunks come out row by row, the order BuildTerrainLod
// uses too. The caller's chunk list is cleared first, even when a grid without cells returns
// nothing.
std::vector<unsigned> TerrainChunkIndices(std::uint32_t rows, std::uint32_t columns, std::uint32_t chunkCells,
                                          const std::vector<float>& vertices, std::vector<TerrainChunk>& chunks) {
    chunks.clear();
    if (rows < 2 || columns < 2 || chunkCells == 0) return {};
    std::vector<unsigned> indices;
    indices.reserve(6 * static_cast<std::size_t>(rows - 1) * (columns - 1));
    for (std::uint32_t r0 = 0; r0 + 1 < rows; r0 += chunkCells) {
        // The last chunk of a row or column may be smaller. With 512 samples and 32 cells to a
        // chunk, the 511 cells make 16 chunks, the last covering cells 480 to 510.
        const std::uint32_t r1 = std::min(r0 + chunkCells, rows - 1);  // one past the chunk's last cell row
        for (std::uint32_t c0 = 0; c0 + 1 < columns; c0 += chunkCells) {
            const std::uint32_t c1 = std::min(c0 + chunkCells, columns - 1);
            TerrainChunk chunk;
            chunk.FirstIndex = static_cast<unsigned>(indices.size());
            // The box starts inside out, so the first sample sets both of its corners.
            chunk.Min = glm::vec3(std::numeric_limits<float>::max());
            chunk.Max = glm::vec3(std::numeric_limits<float>::lowest());
            for (std::uint32_t r = r0; r < r1; ++r)
                for (std::uint32_t c = c0; c < c1; ++c) {
                    const unsigned topLeft = r * columns + c;
                    const unsigned bottomLeft = topLeft + columns;
                    indices.insert(indices.end(),
                                   {topLeft, topLeft + 1, bottomLeft, bottomLeft, topLeft + 1, bottomLeft + 1});
                }
            // Bounds over the chunk's samples (cells r0..r1-1 use sample rows r0..r1).
            for (std::uint32_t r = r0; r <= r1; ++r)
                for (std::uint32_t c = c0; c <= c1; ++c) {
                    const std::size_t at = (static_cast<std::size_t>(r) * columns + c) * TerrainFloatsPerVertex;
                    if (at + 3 > vertices.size()) continue;
                    const glm::vec3 p(vertices[at], vertices[at + 1], vertices[at + 2]);
                    chunk.Min = glm::min(chunk.Min, p);
                    chunk.Max = glm::max(chunk.Max, p);
                }
            chunk.IndexCount = static_cast<unsigned>(indices.size()) - chunk.FirstIndex;
            chunks.push_back(chunk);
        }
    }
    return indices;
}

// Width and depth of the grid from its first to its last sample: 512 columns at spacing 2 span
// 1022. The small floor keeps both sides above zero for a grid one sample wide or with zero
// spacing.
glm::vec2 TerrainGridExtent(const HeightMapInfo& info) {
    const auto span = [&](std::uint32_t samples) {
        return std::max(info.CellSpacing * static_cast<float>(samples > 0 ? samples - 1 : 0), 1e-6f);
    };
    return {span(info.Columns), span(info.Rows)};
}

// Returns indices into the chunk list rather than chunks, so that callers can use them for the
// parallel level-of-detail arrays as well.
std::vector<unsigned> VisibleChunksNearestFirst(const std::vector<TerrainChunk>& chunks,
                                                const glm::mat4& clipFromGrid) {
    // Clip z + w grows with the distance along the view direction under both
    // perspective and orthographic projections, also for points behind the eye.
    std::vector<std::pair<float, unsigned>> byDepth;
    for (unsigned i = 0; i < chunks.size(); ++i) {
        const TerrainChunk& chunk = chunks[i];
        if (BoxOutsideClipVolume(clipFromGrid, chunk.Min, chunk.Max)) continue;
        const glm::vec4 centre = clipFromGrid * glm::vec4(0.5f * (chunk.Min + chunk.Max), 1.0f);
        byDepth.emplace_back(centre.z + centre.w, i);
    }
    // The sort is stable, so chunks at equal depth keep their index order and the same view gives
    // the same draw order.
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<unsigned> order;
    order.reserve(byDepth.size());
    for (const auto& entry : byDepth) order.push_back(entry.second);
    return order;
}

// Takes world x and z into grid space, finds the cell and triangle there, interpolates the height
// and transforms the point back to get the world height. The result is empty for a grid without
// cells, a spacing that is not positive, too few heights, or a point off the grid.
std::optional<float> TerrainSurfaceHeight(const std::vector<float>& heights, const HeightMapInfo& info,
                                          const glm::mat4& model, float x, float z) {
    const std::uint32_t rows = info.Rows, columns = info.Columns;
    if (rows < 2 || columns < 2 || info.CellSpacing <= 0.0f ||
        heights.size() < static_cast<std::size_t>(rows) * columns)
        return std::nullopt;
    // With no tilt, every point of the vertical line through (x, z) has the same local x and z.
    const glm::vec4 local = glm::inverse(model) * glm::vec4(x, 0.0f, z, 1.0f);
    const float s = info.CellSpacing;
    // This undoes the placement in TerrainVertices, giving fractional grid coordinates. With three
    // columns at spacing 2, local x = 1 gives (1 + 2) / 2 = 1.5, halfway between columns 1 and 2.
    const float column = (local.x + s * static_cast<float>(columns - 1) / 2.0f) / s;
    const float row = (s * static_cast<float>(rows - 1) / 2.0f - local.z) / s;
    // The test is written as a negation so that a NaN coordinate, which fails every comparison,
    // also counts as outside and never reaches the integer conversion below.
    if (!(column >= 0.0f && row >= 0.0f && column <= static_cast<float>(columns - 1) &&
          row <= static_cast<float>(rows - 1)))
        return std::nullopt;
    // A point exactly on the far border would start a cell that does not exist. In 512 columns,
    // column 511 becomes cell 510 with u = 1.
    const std::uint32_t c = std::min(static_cast<std::uint32_t>(column), columns - 2);
    const std::uint32_t r = std::min(static_cast<std::uint32_t>(row), rows - 2);
    const float u = column - static_cast<float>(c);  // 0 at the cell's left column, 1 at its right
    const float v = row - static_cast<float>(r);     // 0 at the cell's top row, 1 at its bottom
    const std::size_t width = columns;
    const float topLeft = heights[r * width + c], topRight = heights[r * width + c + 1];
    const float bottomLeft = heights[(r + 1) * width + c], bottomRight = heights[(r + 1) * width + c + 1];
    // Each triangle is interpolated from its right-angled corner. With top left 0, top right 1,
    // bottom left 2 and bottom right 5, u = 0.75 and v = 0.5 lie in the second triangle: 5 + 0.25
    // x (2 - 5) + 0.5 x (1 - 5) = 2.25. Both formulas agree on the shared diagonal.
    const float h = u + v <= 1.0f
                        ? topLeft + u * (topRight - topLeft) + v * (bottomLeft - topLeft)
                        : bottomRight + (1.0f - u) * (bottomLeft - bottomRight) + (1.0f - v) * (topRight - bottomRight);
    return (model * glm::vec4(local.x, h, local.z, 1.0f)).y;
}

// Counts the levels whose step, a power of two, still fits in the chunk: 32 cells give 6 levels
// with steps 1 to 32, and 20 cells give 5 with steps up to 16. The shift is 64 bits wide because
// count can reach 32, where a 32-bit shift would be undefined.
std::uint32_t TerrainLevelCount(std::uint32_t chunkCells) {
    std::uint32_t count = 1;
    while ((std::uint64_t{1} << count) <= chunkCells) ++count;
    return count;
}

namespace {

// Sample rows (or columns) first, first + step, ... below last, and last.
std::vector<std::uint32_t> LevelSamples(std::uint32_t first, std::uint32_t last, std::uint32_t step) {
    // The last sample is kept even when the step does not land on it, so a coarse level still
    // covers its whole chunk. First 32, last 45 and step 8 give 32, 40, 45; a step longer than the
    // span gives just the two ends.
    std::vector<std::uint32_t> samples;
    for (std::uint32_t at = first; at < last; at += step) samples.push_back(at);
    samples.push_back(last);
    return samples;
}

// The sample of LevelSamples(first, last, step) nearest to `at` (the lower
// one of two as near). Moving every inner sample of a chunk edge so keeps
// their order, and a sample next to a corner moves less than its distance
// from the inner samples beside it, so no triangle turns over.
std::uint32_t NearestEdgeSample(std::uint32_t at, std::uint32_t first, std::uint32_t last, std::uint32_t step) {
    // With first 32, last 62 and step 8, sample 44 lies midway between 40 and 48 and goes to 40,
    // while 60 lies between 56 and the clipped 62 and goes to 62. Clipping to last makes the
    // targets exactly those of LevelSamples.
    const std::uint32_t lower = first + (at - first) / step * step;
    const std::uint32_t upper = std::min(lower + step, last);
    return at - lower <= upper - at ? lower : upper;
}

struct Sample {
    std::uint32_t Row, Column;
    bool operator==(const Sample&) const = default;
};
using Triangle = std::array<Sample, 3>;

// The edge whose inner samples hold `s`, or -1 (inside the chunk, or a corner).
int EdgeOf(const Sample& s, std::uint32_t r0, std::uint32_t r1, std::uint32_t c0, std::uint32_t c1) {
    // Chunk corners belong to no edge and so never move: they are samples of every level, and all
    // chunks that meet there already agree on them.
    const bool innerColumn = s.Column != c0 && s.Column != c1;
    const bool innerRow = s.Row != r0 && s.Row != r1;
    if (s.Row == r0 && innerColumn) return TerrainEdgeTop;
    if (s.Row == r1 && innerColumn) return TerrainEdgeBottom;
    if (s.Column == c0 && innerRow) return TerrainEdgeLeft;
    if (s.Column == c1 && innerRow) return TerrainEdgeRight;
    return -1;
}

// Largest |height - surface| over the grid samples of the cells between
// consecutive rows R and columns C, each cell split into two triangles as
// TerrainIndices splits it: (top left, top right, bottom left) where the
// sample's fractions across the cell (u along the row, v down the column)
// add up to at most 1, (bottom left, top right, bottom right) beyond.
float LevelError(const std::vector<std::uint32_t>& R, const std::vector<std::uint32_t>& C,
                 const std::vector<float>& heights, std::uint32_t columns) {
    const auto height = [&](std::uint32_t r, std::uint32_t c) {
        return heights[static_cast<std::size_t>(r) * columns + c];
    };
    float error = 0.0f;
    for (std::size_t i = 0; i + 1 < R.size(); ++i)
        for (std::size_t j = 0; j + 1 < C.size(); ++j) {
            const std::uint32_t r0 = R[i], r1 = R[i + 1], c0 = C[j], c1 = C[j + 1];
            const float tl = height(r0, c0), tr = height(r0, c1), bl = height(r1, c0), br = height(r1, c1);
            // Samples from LevelSamples strictly increase, so neither difference is zero.
            const float du = 1.0f / static_cast<float>(c1 - c0), dv = 1.0f / static_cast<float>(r1 - r0);
            for (std::uint32_t r = r0; r <= r1; ++r) {
                const float v = static_cast<float>(r - r0) * dv;
                for (std::uint32_t c = c0; c <= c1; ++c) {
                    const float u = static_cast<float>(c - c0) * du;
                    const float surface = u + v <= 1.0f ? tl + u * (tr - tl) + v * (bl - tl)
                                                        : br + (1.0f - u) * (bl - br) + (1.0f - v) * (tr - br);
                    // If the heights along a row are 0, 3, 4 and a cell spans all three samples,
                    // the surface at the middle one is 2 and the error 1. Samples on cell borders
                    // are visited more than once, which does not change a maximum.
                    error = std::max(error, std::abs(height(r, c) - surface));
                }
            }
        }
    return error;
}

}  // namespace

// Builds each chunk's triangles at every level, and for triangles touching an edge also one
// variant per level a coarser neighbour may have there. AppendChunkRanges later picks the matching
// variants, so neighbours at different levels meet along the same samples. Returns an empty result
// when there are no cells or too few heights.
TerrainLod BuildTerrainLod(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns,
                           std::uint32_t chunkCells) {
    TerrainLod lod;
    if (rows < 2 || columns < 2 || chunkCells == 0 || heights.size() < static_cast<std::size_t>(rows) * columns)
        return lod;
    lod.LevelCount = TerrainLevelCount(chunkCells);
    // The cell count divided by the chunk size, rounded up, which is the number of chunks
    // TerrainChunkIndices makes: 512 rows with 32 cells to a chunk give 510 / 32 + 1 = 16.
    lod.ChunkRows = (rows - 2) / chunkCells + 1;
    lod.ChunkColumns = (columns - 2) / chunkCells + 1;
    const std::uint32_t levels = lod.LevelCount;
    // All levels with their edge variants come to about twice the full grid's
    // indices: reserved at once, the array is not copied while it grows.
    lod.Indices.reserve(static_cast<std::size_t>(rows - 1) * (columns - 1) * 6 * 2);
    for (std::uint32_t chunkRow = 0; chunkRow < lod.ChunkRows; ++chunkRow) {
        const std::uint32_t r0 = chunkRow * chunkCells, r1 = std::min(r0 + chunkCells, rows - 1);
        for (std::uint32_t chunkColumn = 0; chunkColumn < lod.ChunkColumns; ++chunkColumn) {
            const std::uint32_t c0 = chunkColumn * chunkCells, c1 = std::min(c0 + chunkCells, columns - 1);
            TerrainChunkLod chunk;
            chunk.ChunkRow = chunkRow;
            chunk.ChunkColumn = chunkColumn;
            chunk.BaseVertex = r0 * columns + c0;
            // Indices count from the chunk's first sample and the draw adds BaseVertex back, which
            // keeps them small. With 512 columns and a chunk at row 32, column 64, the base is
            // 16448 and sample (33, 66) becomes 514; their sum is 33 x 512 + 66.
            const auto local = [&](const Sample& s) { return (s.Row - r0) * columns + (s.Column - c0); };
            for (std::uint32_t level = 0; level < levels; ++level) {
                const std::uint32_t step = 1u << level;
                const std::vector<std::uint32_t> R = LevelSamples(r0, r1, step), C = LevelSamples(c0, c1, step);
                const std::size_t cellRows = R.size() - 1, cellColumns = C.size() - 1;
                TerrainChunkLevel out;
                // Level 0 draws the grid's own triangles: it misses nothing.
                out.Error = level == 0 ? 0.0f : LevelError(R, C, heights, columns);
                // The level's triangles, grouped by the edges they touch (the
                // inside first), each with the edge of each of its corners
                // (-1: none).
                struct EdgedTriangle {
                    Triangle Corners;
                    std::array<int, 3> Edges;
                };
                // Group 0 is the inside and exists even if it stays empty. Other groups are
                // created as their combination of edge bits first appears, and groupOfMask finds
                // them again from the four-bit mask.
                std::vector<unsigned> masks = {0};
                std::vector<std::vector<EdgedTriangle>> grouped(1);
                std::array<int, 16> groupOfMask;
                groupOfMask.fill(-1);
                groupOfMask[0] = 0;
                grouped[0].reserve(cellRows * cellColumns * 2);
                const auto add = [&](const Triangle& t) {
                    EdgedTriangle edged{t, {}};
                    unsigned mask = 0;
                    for (std::size_t k = 0; k < 3; ++k) {
                        edged.Edges[k] = EdgeOf(t[k], r0, r1, c0, c1);
                        if (edged.Edges[k] >= 0) mask |= 1u << edged.Edges[k];
                    }
                    if (groupOfMask[mask] < 0) {
                        groupOfMask[mask] = static_cast<int>(masks.size());
                        masks.push_back(mask);
                        grouped.emplace_back();
                    }
                    grouped[static_cast<std::size_t>(groupOfMask[mask])].push_back(edged);
                };
                for (std::size_t i = 0; i < cellRows; ++i)
                    for (std::size_t j = 0; j < cellColumns; ++j) {
                        const Sample tl{R[i], C[j]}, tr{R[i], C[j + 1]}, bl{R[i + 1], C[j]}, br{R[i + 1], C[j + 1]};
                        add({tl, tr, bl});
                        add({bl, tr, br});
                    }
                // Variants: each touched edge at each level from this one to the last.
                const std::uint32_t span = levels - level;
                std::vector<std::vector<std::vector<unsigned>>> variants(masks.size());
                for (std::size_t g = 0; g < masks.size(); ++g) {
                    std::vector<unsigned> edges;
                    for (unsigned k = 0; k < 4; ++k)
                        if (masks[g] & (1u << k)) edges.push_back(k);
                    // A triangle touches at most two edges: one reaching two opposite edges lies
                    // in a strip a single cell wide, which has no inner samples on the other two.
                    // One edge needs span variants, two need every pair of levels, span x span.
                    const std::uint32_t count = edges.empty() ? 1 : edges.size() == 1 ? span : span * span;
                    for (std::uint32_t v = 0; v < count; ++v) {
                        std::array<std::uint32_t, 4> edgeStep{};
                        if (edges.size() == 1) edgeStep[edges[0]] = 1u << (level + v);
                        if (edges.size() == 2) {
                            // The lower-numbered edge is the high digit of v in base span and the
                            // other the low digit. AppendChunkRanges builds its variant number the
                            // same way, so the two must change together. At level 1 of 6, span is
                            // 5 and v = 10 means levels 3 and 1.
                            edgeStep[edges[0]] = 1u << (level + v / span);
                            edgeStep[edges[1]] = 1u << (level + v % span);
                        }
                        std::vector<unsigned> indices;
                        indices.reserve(grouped[g].size() * 3);
                        for (const EdgedTriangle& edged : grouped[g]) {
                            Triangle t = edged.Corners;
                            for (std::size_t k = 0; k < 3; ++k) {
                                Sample& s = t[k];
                                const int edge = edged.Edges[k];
                                if (edge < 0) continue;
                                const std::uint32_t es = edgeStep[static_cast<unsigned>(edge)];
                                if (edge == TerrainEdgeTop || edge == TerrainEdgeBottom)
                                    s.Column = NearestEdgeSample(s.Column, c0, c1, es);
                                else
                                    s.Row = NearestEdgeSample(s.Row, r0, r1, es);
                            }
                            // A triangle with two corners moved onto one sample is gone;
                            // one whose corners moved onto one line (seen from above)
                            // stays: it closes the gap under an edge that was split.
                            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
                            for (const Sample& s : t) indices.push_back(local(s));
                        }
                        variants[g].push_back(std::move(indices));
                    }
                }
                // Lay out the inside and every variant 0 first, then the others.
                out.Groups.resize(masks.size());
                for (std::size_t g = 0; g < masks.size(); ++g) {
                    out.Groups[g].Edges = masks[g];
                    out.Groups[g].Variants.resize(variants[g].size());
                }
                const auto place = [&](std::size_t g, std::size_t v) {
                    const std::vector<unsigned>& indices = variants[g][v];
                    out.Groups[g].Variants[v] = {static_cast<unsigned>(lod.Indices.size()),
                                                 static_cast<unsigned>(indices.size())};
                    lod.Indices.insert(lod.Indices.end(), indices.begin(), indices.end());
                    for (const unsigned index : indices) lod.LargestIndex = std::max(lod.LargestIndex, index);
                };
                // Variant 0 fits neighbours that are no coarser. Placing all of these back to back
                // lets AppendChunkRanges join them into a single range for a chunk with no coarser
                // neighbour.
                for (std::size_t g = 0; g < masks.size(); ++g) place(g, 0);
                for (std::size_t g = 0; g < masks.size(); ++g)
                    for (std::size_t v = 1; v < variants[g].size(); ++v) place(g, v);
                chunk.Levels.push_back(std::move(out));
            }
            lod.Chunks.push_back(std::move(chunk));
        }
    }
    return lod;
}

// Bounds how many pixels a point in the box moves on the target per unit of height. In an
// orthographic view m.w is 0 and w is 1, so with m = (0, 0.01, 0, 0) and a target 1080 pixels high
// the result is 0.01 x 0.5 x 1080 = 5.4.
float PixelsPerHeightUnit(const glm::mat4& clipFromGrid, glm::vec2 targetPixels, const glm::vec3& min,
                          const glm::vec3& max) {
    // A point at clip c rising by d moves in normalised device coordinates by
    // d (m.xy - ndc.xy m.w) / c.w to first order, m being the clip image of
    // the grid's up: bounded over the box by the box's smallest w and the
    // range of ndc its corners span on the target.
    const glm::vec4 m = clipFromGrid * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    float wMin = std::numeric_limits<float>::max();
    glm::vec2 lo(1.0f), hi(-1.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
        const glm::vec4 c = clipFromGrid * glm::vec4(p, 1.0f);
        wMin = std::min(wMin, c.w);
        if (c.w > 0.0f) {
            lo = glm::min(lo, glm::vec2(c) / c.w);
            hi = glm::max(hi, glm::vec2(c) / c.w);
        }
    }
    // A box that reaches the eye plane or passes behind it has no finite bound. TerrainLevelsFor
    // takes infinity as a sign to stay at full detail.
    if (!(wMin > 1e-6f)) return std::numeric_limits<float>::infinity();
    // Only positions on the target count, so the range is cut to it. The expressions below are
    // largest at one end of that range, which is why testing lo and hi is enough. The factor 0.5
    // is there because the target spans 2 units of normalised device coordinates.
    lo = glm::clamp(lo, -1.0f, 1.0f);
    hi = glm::clamp(hi, -1.0f, 1.0f);
    const float x = std::max(std::abs(m.x - lo.x * m.w), std::abs(m.x - hi.x * m.w)) * 0.5f * targetPixels.x;
    const float y = std::max(std::abs(m.y - lo.y * m.w), std::abs(m.y - hi.y * m.w)) * 0.5f * targetPixels.y;
    return std::sqrt(x * x + y * y) / wMin;
}

// Picks a level for every chunk, not just the visible ones, because drawing a chunk also reads its
// neighbours' levels. Chunks without bounds or with no finite pixel bound stay at level 0.
std::vector<std::uint8_t> TerrainLevelsFor(const TerrainLod& lod, const std::vector<TerrainChunk>& chunks,
                                           const glm::mat4& clipFromGrid, glm::vec2 targetPixels, float maxPixels) {
    std::vector<std::uint8_t> levels(lod.Chunks.size(), 0);
    for (std::size_t k = 0; k < lod.Chunks.size() && k < chunks.size(); ++k) {
        const float pixels = PixelsPerHeightUnit(clipFromGrid, targetPixels, chunks[k].Min, chunks[k].Max);
        if (!std::isfinite(pixels)) continue;
        const std::vector<TerrainChunkLevel>& chunkLevels = lod.Chunks[k].Levels;
        // Runs from the coarsest level down to 1 and stops at the first that fits, leaving 0 if
        // none does. With errors 0, 0.1, 0.5 and 2, 1.5 pixels per unit and a limit of 1, level 3
        // gives 3 pixels and fails, and level 2 gives 0.75 and is taken.
        for (std::size_t level = chunkLevels.size(); level-- > 1;)
            if (chunkLevels[level].Error * pixels <= maxPixels) {
                levels[k] = static_cast<std::uint8_t>(level);
                break;
            }
    }
    return levels;
}

// Appends the index ranges that draw one chunk at its chosen level, taking for each group of
// triangles the variant that suits the neighbours. The levels must cover every chunk of the grid
// and come from the same level-of-detail data.
void AppendChunkRanges(const TerrainLod& lod, unsigned chunk, const std::vector<std::uint8_t>& levels,
                       std::vector<TerrainIndexRange>& ranges) {
    const TerrainChunkLod& c = lod.Chunks[chunk];
    const std::uint32_t level = levels[chunk];
    const auto levelAt = [&](std::int64_t row, std::int64_t column) -> std::uint32_t {
        // Rows and columns are signed here so that the neighbour before the first one is -1 and is
        // caught. Beyond the grid there is nothing to match, so the chunk's own level stands.
        if (row < 0 || column < 0 || row >= lod.ChunkRows || column >= lod.ChunkColumns) return level;
        // The finer side of a border does the adapting: it takes the coarser neighbour's level,
        // while the coarser chunk keeps its own. Both then draw the shared edge through the same
        // samples.
        return std::max<std::uint32_t>(
            level, levels[static_cast<std::size_t>(row) * lod.ChunkColumns + static_cast<std::size_t>(column)]);
    };
    const std::int64_t row = c.ChunkRow, column = c.ChunkColumn;
    // The order is top, right, bottom, left and has to agree with the TerrainEdge constants, whose
    // values are the bit positions in a group's Edges.
    const std::array<std::uint32_t, 4> edgeLevel = {levelAt(row - 1, column), levelAt(row, column + 1),
                                                    levelAt(row + 1, column), levelAt(row, column - 1)};
    const std::uint32_t span = lod.LevelCount - level;
    const std::size_t start = ranges.size();
    for (const TerrainLevelGroup& group : c.Levels[level].Groups) {
        std::uint32_t variant = 0;
        for (unsigned k = 0; k < 4; ++k)
            if (group.Edges & (1u << k)) variant = variant * span + (edgeLevel[k] - level);
        const TerrainIndexRange& range = group.Variants[variant];
        if (range.Count == 0) continue;
        // Ranges that follow on in the index array are joined to save draw entries. The check
        // against start keeps this call from extending a range already in the list, which may
        // belong to a chunk with another base vertex.
        if (ranges.size() > start && ranges.back().First + ranges.back().Count == range.First)
            ranges.back().Count += range.Count;
        else
            ranges.push_back(range);
    }
}
