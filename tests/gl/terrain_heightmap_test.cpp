/*
 * Loads small raw height files into a terrain and checks the mesh, the GPU buffers and the drawn
 * pixels. WriteRaw and Info make the input, and the fixture gives each test a fresh camera, shader
 * and terrain, with DrawFrom returning the centre pixel of one view. The tests go from the empty
 * mesh at the start through a good load, failed loads and a reload to a comparison of the culled
 * draw with a draw of the whole grid. A final test checks that the terrain shader has the uniforms
 * it needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/DrawCounter.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "terrain/HeightMap.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of its statement, so the bytes are on disk before the
// path is handed to Load. Using a name twice overwrites the earlier file.
std::string WriteRaw(const std::string& name, const std::vector<unsigned char>& bytes) {
    const fs::path path = RunFolder() / (name + ".raw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// The height scale 1.56 and offset -3 are the same for every grid here, so byte 0 becomes height
// -3 and byte 100 becomes 153.
HeightMapInfo Info(const std::string& path, std::uint32_t rows, std::uint32_t columns, float spacing = 1.0f) {
    return {path, rows, columns, 1.56f, -3.0f, spacing};
}

// A terrain with the real terrain shader and textures, camera at the origin.
class HeightMapOnGpu : public ::testing::Test {
protected:
    void SetUp() override {
        camera = std::make_shared<Camera>();
        shader = std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
        terrain = std::make_shared<HeightMap>(camera, shader);
    }

    // Clears, draws the terrain seen from `eye` looking along `front`, returns the centre pixel.
    std::array<unsigned char, 4> DrawFrom(glm::vec3 eye, glm::vec3 front) {
        camera->Transform->Position = eye;
        camera->Front = front;
        // The matrices must be rebuilt after both camera changes, or the terrain would be drawn
        // from the earlier view.
        camera->UpdateMatrices();
        // Black with full alpha, so a centre pixel that nothing covers reads {0, 0, 0, 255}, the
        // value the tests use for "not drawn".
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        terrain->Render();
        const std::vector<unsigned char> pixels = ReadFramePixels();
        // Row 540, column 960 of a frame 1920 pixels wide with 4 bytes per pixel: byte 4,151,040.
        // The frame must keep that size for this to be the centre.
        const size_t at = (540u * 1920u + 960u) * 4u;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    std::shared_ptr<Camera> camera;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<HeightMap> terrain;
};

TEST_F(HeightMapOnGpu, StartsWithFiveBlendTexturesAndAnEmptyMesh) {
    const char* names[] = {"Grass_Dark", "Dirt_Dark", "Dirt_Light", "Stone", "Snow"};
    ASSERT_EQ(terrain->Textures.size(), 5u);
    for (int unit = 0; unit < 5; ++unit) {
        const auto* texture = dynamic_cast<const Texture2D*>(terrain->Textures[static_cast<size_t>(unit)].get());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Path, std::string("Resources/textures/") + names[unit] + ".png");
        EXPECT_EQ(texture->Width, 512) << texture->Path << " is generated with the other resources";
        GLint sampler = -1;
        const std::string uniform = "ImageTexture" + std::to_string(unit);
        // Read from the program itself: each sampler has to hold the number of the unit its
        // texture is bound to, or the blend would mix the wrong images.
        glGetUniformiv(shader->Program, glGetUniformLocation(shader->Program, uniform.c_str()), &sampler);
        EXPECT_EQ(sampler, unit) << uniform;
    }
    const auto* placeholder = dynamic_cast<const StaticMesh*>(terrain->ObjectMesh.get());
    ASSERT_NE(placeholder, nullptr);
    // The cast yields null for a plain StaticMesh, which shows that no height grid exists before
    // the first load.
    EXPECT_EQ(dynamic_cast<const SMHeightMap*>(placeholder), nullptr);
    EXPECT_EQ(placeholder->Vertices, nullptr);
    // The small z part keeps the view off the exact vertical, where a look-at matrix with a
    // vertical up vector is undefined.
    EXPECT_EQ(DrawFrom({0, 10, 0}, {0, -1, -0.01f}), (std::array<unsigned char, 4>{0, 0, 0, 255}));
}

TEST_F(HeightMapOnGpu, LoadUploadsTheSmoothedGrid) {
    std::vector<unsigned char> bytes(4 * 5);
    // The largest value is 19 * 13 = 247, so nothing wraps and all 20 heights differ. With 4 rows
    // and 5 columns, swapping the two would show as well.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<unsigned char>(k * 13);
    const HeightMapInfo info = Info(WriteRaw("grid", bytes), 4, 5, 2.0f);
    ASSERT_TRUE(terrain->Load(info));

    const auto* mesh = dynamic_cast<const SMHeightMap*>(terrain->ObjectMesh.get());
    ASSERT_NE(mesh, nullptr);
    // Expected values come from the same helper functions, so this checks the order in which Load
    // applies them: scale first, then smooth.
    EXPECT_EQ(mesh->Heights, SmoothHeights(ScaleHeights(bytes, 1.56f, -3.0f), 4, 5));
    EXPECT_EQ(mesh->DrawMode, static_cast<GLenum>(GL_TRIANGLES));
    ASSERT_TRUE(mesh->Indexed);
    // Two triangles, or 6 indices, for each of the 3 x 4 cells between the grid points: 72.
    EXPECT_EQ(mesh->Indices->Count, 6u * 3u * 4u);

    const std::vector<float> expected = TerrainVertices(mesh->Heights, info);
    std::vector<float> uploaded(expected.size());
    ASSERT_EQ(mesh->Vertices->Count, expected.size());
    // Reads the buffer back from the GPU at 4 bytes per float. The count is asserted first, so the
    // read cannot run past the end of the buffer.
    glGetNamedBufferSubData(mesh->Vertices->Id, 0, static_cast<GLsizeiptr>(4 * uploaded.size()), uploaded.data());
    EXPECT_EQ(uploaded, expected);
    std::vector<unsigned> indices(72);
    glGetNamedBufferSubData(mesh->Indices->Id, 0, 4 * 72, indices.data());
    EXPECT_EQ(indices, TerrainIndices(4, 5));

    // Attribute 2 (normal) reads 3 floats at byte 20 of each 32-byte vertex.
    GLint size = 0, stride = 0, offset = 0;
    glGetVertexArrayIndexediv(mesh->Vao.Id, 2, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexArrayIndexediv(mesh->Vao.Id, 2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexArrayIndexediv(mesh->Vao.Id, 2, GL_VERTEX_ATTRIB_RELATIVE_OFFSET, &offset);
    GLint64 pointer = 0;
    glGetVertexArrayIndexed64iv(mesh->Vao.Id, 2, GL_VERTEX_BINDING_OFFSET, &pointer);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(stride, 32);
    // An attribute's position is its relative offset plus the offset of its binding, so the sum is
    // compared, however the mesh splits it. The 20 bytes are the five floats ahead of the normal.
    EXPECT_EQ(offset + pointer, 20);
}

TEST_F(HeightMapOnGpu, FailedLoadsReportAndKeepTheCurrentMesh) {
    struct Case {
        HeightMapInfo Info;
        std::string Message;
    };
    const std::string missing = RunFolder().File("missing.raw");
    const std::string present = WriteRaw("present", std::vector<unsigned char>(9, 1));
    // The last three rows name a file that exists, so the refusal has to come from the dimensions.
    // 65536 * 65536 is 4,294,967,296, which wraps to 0 in 32 bits, so a product taken in that
    // width would hide the size.
    const Case cases[] = {
        {Info(missing, 3, 3), "ERROR: Height map failed to load: " + missing + "\n"},
        {Info(present, 0, 3), "ERROR: Height map has zero rows or columns: " + present + "\n"},
        {Info(present, 3, 0), "ERROR: Height map has zero rows or columns: " + present + "\n"},
        {Info(present, 65536, 65536), "ERROR: Height map too large for 32-bit indices: " + present + "\n"},
    };
    // The first pass fails on top of the starting mesh, the second on top of a loaded 3 x 3 grid;
    // both must survive. The order matters, because nothing unloads the grid again.
    for (bool loadedFirst : {false, true}) {
        if (loadedFirst) {
            ASSERT_TRUE(terrain->Load(Info(present, 3, 3)));
        }
        for (const Case& c : cases) {
            const Mesh* before = terrain->ObjectMesh.get();
            // A new capture for each case, so the comparison sees only that load's message.
            Log::Capture log;
            EXPECT_FALSE(terrain->Load(c.Info));
            EXPECT_EQ(log.Out(), c.Message);
            EXPECT_EQ(terrain->ObjectMesh.get(), before) << c.Message;
        }
    }
}

TEST_F(HeightMapOnGpu, TrianglesFaceUpAndReloadingReplacesTheGrid) {
    // A flat 2 x 2 grid 100 units across under the camera: seen from above it
    // covers the centre of the frame, from below it is culled.
    ASSERT_TRUE(terrain->Load(Info(WriteRaw("flat", {0, 0, 0, 0}), 2, 2, 100.0f)));
    const auto above = DrawFrom({0, 10, 0}, {0, -1, -0.01f});
    EXPECT_GT(above[0] + above[1] + above[2], 30) << "terrain not drawn from above";
    // Byte 0 puts the ground at height -3, so the eye at 10 is above it and the eye at -20 below.
    // The view from below faces the back of the triangles.
    EXPECT_EQ(DrawFrom({0, -20, 0}, {0, 1, -0.01f}), (std::array<unsigned char, 4>{0, 0, 0, 255}));

    // One row: a grid without cells draws nothing.
    ASSERT_TRUE(terrain->Load(Info(WriteRaw("row", std::vector<unsigned char>(6, 0)), 1, 6, 100.0f)));
    // One row has 0 x 5 cells and therefore no indices, so the mesh must not be set up for an
    // indexed draw.
    EXPECT_FALSE(static_cast<StaticMesh*>(terrain->ObjectMesh.get())->Indexed);
    EXPECT_EQ(DrawFrom({0, 10, 0}, {0, -1, -0.01f}), (std::array<unsigned char, 4>{0, 0, 0, 255}));
}

// The culled draw sends the chunks in view nearest first, in several calls of
// bounded size: together they show exactly what one call of the whole grid shows.
TEST_F(HeightMapOnGpu, CulledBatchedDrawShowsWhatTheWholeGridShows) {
    const std::uint32_t side = 257;  // 256 x 256 cells, 131,072 triangles
    std::vector<unsigned char> bytes(side * side);
    for (std::uint32_t r = 0; r < side; ++r)
        for (std::uint32_t c = 0; c < side; ++c)
            bytes[r * side + c] = static_cast<unsigned char>(128 + 12 * std::sin(r * 0.11) * std::cos(c * 0.07));
    // The bytes lie between 116 and 140, which gives heights from 116 * 1.56 - 3 = 178 to 140 *
    // 1.56 - 3 = 215.4. The camera at 290 is thus above every hill.
    ASSERT_TRUE(terrain->Load(Info(WriteRaw("hills", bytes), side, side, 2.0f)));
    camera->Transform->Position = {0.0f, 290.0f, 260.0f};  // the ground lies at heights 178-215
    camera->Front = glm::normalize(glm::vec3(0.0f, -0.45f, -1.0f));
    camera->UpdateMatrices();

    auto frame = [&](auto draw) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // DrawCallCount is a running total, so each frame's calls are the difference from this
        // starting value.
        const unsigned calls = DrawCallCount;
        draw();
        return std::make_pair(ReadFramePixels(), DrawCallCount - calls);
    };
    auto& grid = static_cast<SMHeightMap&>(*terrain->ObjectMesh);
    // The qualified name bypasses the terrain's own Render, so the whole mesh goes out in one
    // call. This picture is the reference for the two that follow.
    const auto [whole, wholeCalls] = frame([&] { terrain->RenderedObject::Render(); });
    terrain->MaxPixelError = 0.0f;  // every chunk at full detail
    const auto [culled, culledCalls] = frame([&] { terrain->Render(); });
    EXPECT_EQ(wholeCalls, 1u);
    EXPECT_GE(culledCalls, 3u) << "over 100,000 triangles in view, at most " << TerrainBatchTriangles << " a call";
    // LastDraw describes the latest draw only, so it is checked here, before the coarser frame
    // replaces it.
    EXPECT_EQ(grid.LastDraw.Triangles, grid.LastDraw.FullTriangles);
    // At most a pixel of height error: the same picture but for a few pixels
    // along ridges.
    terrain->MaxPixelError = 1.0f;
    const auto [coarser, coarserCalls] = frame([&] { terrain->Render(); });
    EXPECT_LE(grid.LastDraw.Triangles, grid.LastDraw.FullTriangles);

    size_t lit = 0, differing = 0, differingCoarser = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        // The comparison yields 0 or 1 per pixel, so the sum counts pixels with any colour.
        lit += whole[i] + whole[i + 1] + whole[i + 2] > 0;
        differing += whole[i] != culled[i] || whole[i + 1] != culled[i + 1] || whole[i + 2] != culled[i + 2];
        int largest = 0;
        // The bytes are widened to int before subtracting, so a darker pixel gives a negative
        // difference rather than a wrapped one, and abs makes it usable.
        for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(whole[i + k] - coarser[i + k]));
        differingCoarser += largest > 24;
    }
    // Four bytes make a pixel, so at 1920 x 1080 more than 1,036,800 pixels must be lit. Without
    // this, two black frames would count as equal.
    EXPECT_GT(lit, whole.size() / 4 / 2) << "the grid fills most of the frame";
    EXPECT_EQ(differing, 0u);
    // At 1920 x 1080 the limit is 2,073 pixels. A pixel counts once one of its channels moves by
    // more than 24 of 255, about a tenth.
    EXPECT_LT(differingCoarser, whole.size() / 4 / 1000) << "pixels that changed by more than a tenth";
}

TEST(TerrainShader, DeclaresTheObjectLightAndSamplerUniforms) {
    Shader shader("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
    GLint linked = GL_FALSE;
    glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    std::vector<std::string> names = {"CameraPos",
                                      "Model",
                                      "PVM",
                                      "LightCount",
                                      "DirLight.Direction",
                                      "DirLight.Color",
                                      "DirLight.AmbientStrength",
                                      "DirLight.SpecularStrength"};
    for (int i = 0; i < 5; ++i) names.push_back("ImageTexture" + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        for (const char* member : {"Position", "Color", "AmbientStrength", "SpecularStrength", "AttenuationConstant",
                                   "AttenuationLinear", "AttenuationExponent"})
            names.push_back("PointLights[" + std::to_string(i) + "]." + member);
    // GL also returns -1 for a uniform that is declared but has no effect on the output, so each
    // of these names must really be used by the shader.
    for (const std::string& name : names) EXPECT_GE(glGetUniformLocation(shader.Program, name.c_str()), 0) << name;
}

}  // namespace
