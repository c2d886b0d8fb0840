#include "terrain/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <future>
#include <iostream>
#include <limits>
#include <utility>

#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/Buffers.h"
#include "gpu/DrawCounter.h"
#include "gpu/Files.h"
#include "gpu/QueueLimit.h"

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

bool SMHeightMap::LoadHeights(const HeightMapInfo& info) {
    const std::size_t count = static_cast<std::size_t>(info.Rows) * info.Columns;
    std::optional<std::vector<unsigned char>> bytes = ReadRawHeights(info.FilePath, count);
    if (!bytes) {
        Log::Out() << "ERROR: Height map failed to load: " << info.FilePath << std::endl;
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
    // The levels are built on a second thread while this one builds and
    // uploads the full grid (20-40 ms each for a 512 x 512 grid here); both
    // only read the heights.
    std::future<TerrainLod> levels = std::async(std::launch::async, [this, &info] {
        return BuildTerrainLod(Heights, info.Rows, info.Columns, TerrainChunkCells);
    });
    {
        // Freed once uploaded: a 512 x 512 grid's arrays are some 20 MB.
        const std::vector<float> vertices = TerrainVertices(Heights, info);
        const std::vector<unsigned> indices =
            TerrainChunkIndices(info.Rows, info.Columns, TerrainChunkCells, vertices, Chunks);
        VertexLayout layout;
        layout.Push({3, 2, 3});
        UploadRaw(GL_TRIANGLES, vertices.data(), static_cast<unsigned>(vertices.size()),
                  indices.empty() ? nullptr : indices.data(), static_cast<unsigned>(indices.size()), layout);
    }
    Lod = levels.get();
    if (Lod.Indices.empty()) return;
    // The levels' indices count from each chunk's first sample: two bytes
    // each whenever the grid is narrow enough (up to 2046 samples a row).
    LodIndices.Reset(NewGlName(glCreateBuffers));
    if (Lod.LargestIndex <= std::numeric_limits<std::uint16_t>::max()) {
        const std::vector<std::uint16_t> shortIndices(Lod.Indices.begin(), Lod.Indices.end());
        LodIndexType = GL_UNSIGNED_SHORT;
        LodIndexSize = 2;
        glNamedBufferData(LodIndices, static_cast<GLsizeiptr>(shortIndices.size() * 2), shortIndices.data(),
                          GL_STATIC_DRAW);
    } else {
        LodIndexType = GL_UNSIGNED_INT;
        LodIndexSize = 4;
        glNamedBufferData(LodIndices, static_cast<GLsizeiptr>(Lod.Indices.size() * 4), Lod.Indices.data(),
                          GL_STATIC_DRAW);
    }
    // The grid keeps only the levels' ranges; the indices live in the buffer.
    Lod.Indices.clear();
    Lod.Indices.shrink_to_fit();
}

void SMHeightMap::Draw() {
    // A grid one sample wide has no cells: there are no triangles to draw.
    if (!Indexed) return;
    if (!Culling) {
        StaticMesh::Draw();
        return;
    }
    // Chunks outside the view would only be clipped away after their vertices
    // were shaded: leave them out. The rest go in batches of whole chunks
    // (bounded queued work, see DrawQueueLimit), one call per batch, each
    // chunk at the level the target's pixels can show.
    const std::vector<unsigned> order = VisibleChunksNearestFirst(Chunks, Culling->ClipFromGrid);
    LastDraw = {};
    if (order.empty() || !LodIndices) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    LastDraw.Levels = TerrainLevelsFor(Lod, Chunks, Culling->ClipFromGrid,
                                       glm::vec2(static_cast<float>(viewport[2]), static_cast<float>(viewport[3])),
                                       Culling->MaxPixelError);
    LastDraw.Drawn = order;
    Bind();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, LodIndices);
    DrawQueueLimit queue;
    std::vector<TerrainIndexRange> ranges;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    std::vector<GLint> baseVertices;
    unsigned batchIndices = 0;
    auto drawBatch = [&] {
        ++DrawCallCount;
        glMultiDrawElementsBaseVertex(DrawMode, counts.data(), LodIndexType, offsets.data(),
                                      static_cast<GLsizei>(counts.size()), baseVertices.data());
        counts.clear();
        offsets.clear();
        baseVertices.clear();
        batchIndices = 0;
    };
    for (const unsigned visible : order) {
        ranges.clear();
        AppendChunkRanges(Lod, visible, LastDraw.Levels, ranges);
        unsigned chunkIndices = 0;
        for (const TerrainIndexRange& range : ranges) chunkIndices += range.Count;
        if (batchIndices > 0 && batchIndices + chunkIndices > 3 * TerrainBatchTriangles) {
            drawBatch();
            queue.EndBatch();
        }
        for (const TerrainIndexRange& range : ranges) {
            counts.push_back(static_cast<GLsizei>(range.Count));
            offsets.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(range.First) * LodIndexSize));
            baseVertices.push_back(static_cast<GLint>(Lod.Chunks[visible].BaseVertex));
        }
        batchIndices += chunkIndices;
        LastDraw.Triangles += chunkIndices / 3;
        LastDraw.FullTriangles += Chunks[visible].IndexCount / 3;
    }
    if (!counts.empty()) drawBatch();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices->Id);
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
        Log::Out() << "ERROR: Height map has zero rows or columns: " << info.FilePath << std::endl;
        return false;
    }
    if (samples * TerrainFloatsPerVertex > std::numeric_limits<unsigned>::max()) {
        Log::Out() << "ERROR: Height map too large for 32-bit indices: " << info.FilePath << std::endl;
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
    if (grid) grid->Culling = SMHeightMap::CullView{clipFromLocal, MaxPixelError};
    pass();
    if (grid) grid->Culling.reset();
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
