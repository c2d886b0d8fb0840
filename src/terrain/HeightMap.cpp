#include "terrain/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <utility>

#include "gpu/Buffers.h"
#include "gpu/Files.h"
#include "gpu/DrawCounter.h"
#include "gpu/QueueLimit.h"
#include "input/Camera.h"

std::optional<std::vector<unsigned char>> ReadRawHeights(const std::string& path, std::size_t count) {
    if (!ReadableOrReported(path)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes(count, 0);
    // A short file leaves the remaining samples at 0; a read error (a folder
    // opens, but reading it fails) is a failure, not a flat map.
    const std::size_t read = count != 0 ? std::fread(bytes.data(), 1, count, file) : 0;
    const bool failed = read < count && std::ferror(file);
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

std::vector<float> ScaleHeights(const std::vector<unsigned char>& bytes, float scale, float offset) {
    std::vector<float> heights(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k) heights[k] = static_cast<float>(bytes[k]) * scale + offset;
    return heights;
}

float SmoothedHeightAt(const std::vector<float>& heights, std::uint32_t rows, std::uint32_t columns, std::uint32_t row,
                       std::uint32_t column) {
    const std::size_t width = columns;
    const float centre = heights[row * width + column];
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

std::vector<float> TerrainVertices(const std::vector<float>& heights, const HeightMapInfo& info) {
    const std::uint32_t rows = info.Rows, columns = info.Columns;
    const std::size_t width = columns;
    const float s = info.CellSpacing;
    std::vector<float> vertices(static_cast<std::size_t>(rows) * width * TerrainFloatsPerVertex);
    const float halfWidth = s * static_cast<float>(columns - 1) / 2.0f;
    const float halfDepth = s * static_cast<float>(rows - 1) / 2.0f;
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
            out[5] = 0.0f;
            out[6] = 1.0f;
            out[7] = 0.0f;
        }
    }
    const float twoS = 2.0f * s;
    for (std::uint32_t i = 2; i + 2 <= rows; ++i) {
        for (std::uint32_t j = 2; j + 2 <= columns; ++j) {
            const std::size_t k = i * width + j;
            const float dx = (heights[k + 1] - heights[k - 1]) / twoS;
            const float dz = (heights[k - width] - heights[k + width]) / twoS;
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            float* normal = &vertices[k * TerrainFloatsPerVertex + 5];
            normal[0] = -dx / length;
            normal[1] = 1.0f / length;
            normal[2] = -dz / length;
        }
    }
    return vertices;
}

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

std::vector<unsigned> TerrainChunkIndices(std::uint32_t rows, std::uint32_t columns, std::uint32_t chunkCells,
                                          const std::vector<float>& vertices, std::vector<TerrainChunk>& chunks) {
    chunks.clear();
    if (rows < 2 || columns < 2 || chunkCells == 0) return {};
    std::vector<unsigned> indices;
    indices.reserve(6 * static_cast<std::size_t>(rows - 1) * (columns - 1));
    for (std::uint32_t r0 = 0; r0 + 1 < rows; r0 += chunkCells) {
        const std::uint32_t r1 = std::min(r0 + chunkCells, rows - 1);  // one past the chunk's last cell row
        for (std::uint32_t c0 = 0; c0 + 1 < columns; c0 += chunkCells) {
            const std::uint32_t c1 = std::min(c0 + chunkCells, columns - 1);
            TerrainChunk chunk;
            chunk.FirstIndex = static_cast<unsigned>(indices.size());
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

glm::vec2 TerrainGridExtent(const HeightMapInfo& info) {
    const auto span = [&](std::uint32_t samples) {
        return std::max(info.CellSpacing * static_cast<float>(samples > 0 ? samples - 1 : 0), 1e-6f);
    };
    return {span(info.Columns), span(info.Rows)};
}

std::vector<unsigned> VisibleChunksNearestFirst(const std::vector<TerrainChunk>& chunks, const glm::mat4& clipFromGrid) {
    // Clip z + w grows with the distance along the view direction under both
    // perspective and orthographic projections, also for points behind the eye.
    std::vector<std::pair<float, unsigned>> byDepth;
    for (unsigned i = 0; i < chunks.size(); ++i) {
        const TerrainChunk& chunk = chunks[i];
        if (BoxOutsideClipVolume(clipFromGrid, chunk.Min, chunk.Max)) continue;
        const glm::vec4 centre = clipFromGrid * glm::vec4(0.5f * (chunk.Min + chunk.Max), 1.0f);
        byDepth.emplace_back(centre.z + centre.w, i);
    }
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<unsigned> order;
    order.reserve(byDepth.size());
    for (const auto& entry : byDepth) order.push_back(entry.second);
    return order;
}

std::optional<float> TerrainSurfaceHeight(const std::vector<float>& heights, const HeightMapInfo& info,
                                          const glm::mat4& model, float x, float z) {
    const std::uint32_t rows = info.Rows, columns = info.Columns;
    if (rows < 2 || columns < 2 || info.CellSpacing <= 0.0f ||
        heights.size() < static_cast<std::size_t>(rows) * columns)
        return std::nullopt;
    // With no tilt, every point of the vertical line through (x, z) has the same local x and z.
    const glm::vec4 local = glm::inverse(model) * glm::vec4(x, 0.0f, z, 1.0f);
    const float s = info.CellSpacing;
    const float column = (local.x + s * static_cast<float>(columns - 1) / 2.0f) / s;
    const float row = (s * static_cast<float>(rows - 1) / 2.0f - local.z) / s;
    if (!(column >= 0.0f && row >= 0.0f && column <= static_cast<float>(columns - 1) &&
          row <= static_cast<float>(rows - 1)))
        return std::nullopt;
    const std::uint32_t c = std::min(static_cast<std::uint32_t>(column), columns - 2);
    const std::uint32_t r = std::min(static_cast<std::uint32_t>(row), rows - 2);
    const float u = column - static_cast<float>(c);  // 0 at the cell's left column, 1 at its right
    const float v = row - static_cast<float>(r);     // 0 at the cell's top row, 1 at its bottom
    const std::size_t width = columns;
    const float topLeft = heights[r * width + c], topRight = heights[r * width + c + 1];
    const float bottomLeft = heights[(r + 1) * width + c], bottomRight = heights[(r + 1) * width + c + 1];
    const float h = u + v <= 1.0f
                        ? topLeft + u * (topRight - topLeft) + v * (bottomLeft - topLeft)
                        : bottomRight + (1.0f - u) * (bottomLeft - bottomRight) + (1.0f - v) * (topRight - bottomRight);
    return (model * glm::vec4(local.x, h, local.z, 1.0f)).y;
}

bool SMHeightMap::LoadHeights(const HeightMapInfo& info) {
    const std::size_t count = static_cast<std::size_t>(info.Rows) * info.Columns;
    std::optional<std::vector<unsigned char>> bytes = ReadRawHeights(info.FilePath, count);
    if (!bytes) {
        std::cout << "ERROR: Height map failed to load: " << info.FilePath << std::endl;
        return false;
    }
    Heights = ScaleHeights(*bytes, info.HeightScale, info.HeightOffset);
    Smooth(info);
    return true;
}

void SMHeightMap::Smooth(const HeightMapInfo& info) { Heights = SmoothHeights(Heights, info.Rows, info.Columns); }

float SMHeightMap::SmoothedHeight(std::uint32_t row, std::uint32_t column, const HeightMapInfo& info) const {
    return SmoothedHeightAt(Heights, info.Rows, info.Columns, row, column);
}

void SMHeightMap::BuildMesh(const HeightMapInfo& info) {
    const std::vector<float> vertices = TerrainVertices(Heights, info);
    const std::vector<unsigned> indices =
        TerrainChunkIndices(info.Rows, info.Columns, TerrainChunkCells, vertices, Chunks);
    VertexLayout layout;
    layout.Push({3, 2, 3});
    UploadRaw(GL_TRIANGLES, vertices.data(), static_cast<unsigned>(vertices.size()),
              indices.empty() ? nullptr : indices.data(), static_cast<unsigned>(indices.size()), layout);
}

void SMHeightMap::Draw() {
    // A grid one sample wide has no cells: there are no triangles to draw.
    if (!Indexed) return;
    if (!CullMatrix) {
        StaticMesh::Draw();
        return;
    }
    // Chunks outside the view would only be clipped away after their vertices
    // were shaded: leave them out. The rest go in batches of whole chunks
    // (bounded queued work, see DrawQueueLimit), one call per batch; chunks
    // next to each other in the index buffer and in the order join into one range.
    const std::vector<unsigned> order = VisibleChunksNearestFirst(Chunks, *CullMatrix);
    if (order.empty()) return;
    Bind();
    DrawQueueLimit queue;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    unsigned runEnd = 0, batchIndices = 0;
    auto drawBatch = [&] {
        ++DrawCallCount;
        glMultiDrawElements(DrawMode, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                            static_cast<GLsizei>(counts.size()));
        counts.clear();
        offsets.clear();
        batchIndices = 0;
    };
    for (const unsigned visible : order) {
        const TerrainChunk& chunk = Chunks[visible];
        if (batchIndices > 0 && batchIndices + chunk.IndexCount > 3 * TerrainBatchTriangles) {
            drawBatch();
            queue.EndBatch();
        }
        if (!counts.empty() && chunk.FirstIndex == runEnd) {
            counts.back() += static_cast<GLsizei>(chunk.IndexCount);
        } else {
            counts.push_back(static_cast<GLsizei>(chunk.IndexCount));
            offsets.push_back(
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(chunk.FirstIndex) * sizeof(unsigned)));
        }
        runEnd = chunk.FirstIndex + chunk.IndexCount;
        batchIndices += chunk.IndexCount;
    }
    drawBatch();
    Unbind();
}

HeightMap::HeightMap(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : RenderedObject(std::move(camera), std::move(shader)) {
    const char* names[] = {"Grass_Dark", "Dirt_Dark", "Dirt_Light", "Stone", "Snow"};
    for (unsigned unit = 0; unit < 5; ++unit)
        AddTexture(std::string("Resources/textures/") + names[unit] + ".png", unit);
    ObjectMesh = std::make_unique<StaticMesh>();
}

HeightMap::~HeightMap() = default;

bool HeightMap::Load(const HeightMapInfo& info) {
    const std::uint64_t samples = static_cast<std::uint64_t>(info.Rows) * info.Columns;
    if (samples == 0) {
        std::cout << "ERROR: Height map has zero rows or columns: " << info.FilePath << std::endl;
        return false;
    }
    if (samples * TerrainFloatsPerVertex > std::numeric_limits<unsigned>::max()) {
        std::cout << "ERROR: Height map too large for 32-bit indices: " << info.FilePath << std::endl;
        return false;
    }
    auto mesh = std::make_unique<SMHeightMap>();
    mesh->DrawMode = GL_TRIANGLES;
    if (!mesh->LoadHeights(info)) return false;  // the new mesh is deleted; the current one stays
    mesh->BuildMesh(info);
    ObjectMesh = std::move(mesh);
    Grid = info;
    return true;
}

template <typename Pass>
void HeightMap::CulledTo(const glm::mat4& clipFromLocal, Pass pass) {
    auto* grid = dynamic_cast<SMHeightMap*>(ObjectMesh.get());
    if (grid) grid->CullMatrix = clipFromLocal;
    pass();
    if (grid) grid->CullMatrix.reset();
}

void HeightMap::Render() {
    Transform->UpdateMatrices(*ObjectCamera);
    CulledTo(Transform->PVM, [&] { RenderedObject::Render(); });
}

void HeightMap::RenderWith(Shader& shader) {
    Transform->UpdateMatrices(*ObjectCamera);
    CulledTo(Transform->PVM, [&] { RenderedObject::RenderWith(shader); });
}

void HeightMap::RenderShadow(Shader& shader, const glm::mat4& lightMatrix) {
    CulledTo(lightMatrix * Transform->ComputeModel(), [&] { RenderedObject::RenderShadow(shader, lightMatrix); });
}

std::optional<float> HeightMap::SurfaceHeight(float x, float z) const {
    const auto* grid = dynamic_cast<const SMHeightMap*>(ObjectMesh.get());
    if (!grid) return std::nullopt;
    return TerrainSurfaceHeight(grid->Heights, Grid, Transform->ComputeModel(), x, z);
}
