/*
 * Drives scene 8, which builds a noise height map, writes it to disk and shows it both as terrain
 * and as an image on a quad, and checks files, scene objects and rendered pixels. The expected map
 * is not stored anywhere: the tests run the noise generator again with the seed read back from the
 * scene and compare byte for byte. Each test declares its workspace before entering the scene,
 * because the scene reads and writes relative paths while it is being entered. Later changes take
 * effect through the frames a test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "Workspace.h"
#include "app/App.h"
#include "core/Log.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA01S03.h"
#include "terrain/HeightMap.h"
#include "terrain/PerlinNoise.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty vector, so a missing map shows up as a failed
// comparison rather than an exception.
std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// RGBA of a square region (left, bottom, size in pixels) of a bottom-up frame.
std::vector<int> Region(const std::vector<unsigned char>& frame, int left, int bottom, int size) {
    // Pixel (760, 340) starts at byte (340 x 1920 + 760) x 4 = 2614240. The fourth byte of a pixel
    // is skipped, so a size of 400 returns 400 x 400 x 3 = 480000 values. The region must lie
    // wholly inside the 1920-wide frame.
    std::vector<int> out;
    for (int y = bottom; y < bottom + size; ++y)
        for (int x = left; x < left + size; ++x)
            for (int c = 0; c < 3; ++c) out.push_back(frame[(static_cast<size_t>(y) * 1920 + x) * 4 + c]);
    return out;
}

class NoiseTerrainScene : public SceneSwitch {
protected:
    SceneA01S03& Enter() {
        ChangeScene(8);
        // The cast is unchecked, so index 8 has to stay this scene's. The reference is valid only
        // while the scene is alive, which CurrentScene sees to until the next change of scene.
        return *std::static_pointer_cast<SceneA01S03>(CurrentScene);
    }
};

TEST_F(NoiseTerrainScene, WritesTheClockSeededMapAndShowsIt) {
    const Workspace workspace("scene_a01s03_writes", true);
    // Reading the clock on both sides of the entry gives a range for the seed, so the test holds
    // even when a second ticks over while the scene loads.
    const std::int32_t before = static_cast<std::int32_t>(std::time(nullptr));
    SceneA01S03& scene = Enter();
    const std::int32_t after = static_cast<std::int32_t>(std::time(nullptr));
    EXPECT_GE(scene.Seed, before);
    EXPECT_LE(scene.Seed, after);

    const std::string jpeg = "Resources/Textures/Generated/" + std::to_string(scene.Seed) + ".jpg";
    EXPECT_TRUE(fs::exists(jpeg));
    EXPECT_EQ(ReadAll("Resources/Textures/Generated/PerlinMap.raw"), PerlinNoise{scene.Seed}.Generate());

    ASSERT_EQ(scene.Objects.size(), 3u);
    EXPECT_EQ(scene.Objects[0], scene.Sky);
    EXPECT_EQ(scene.Objects[1], scene.Quad);
    EXPECT_EQ(scene.Objects[2], scene.Terrain);
    EXPECT_EQ(scene.Sky->Transform->Scale, glm::vec3(2000.0f));

    EXPECT_EQ(scene.Quad->ObjectShader, scene.GradientShader);
    EXPECT_EQ(scene.GradientShader->VertexPath, "Resources/Shaders/Default.vs");
    EXPECT_EQ(scene.GradientShader->FragmentPath, "Resources/Shaders/GradientColoring.fs");
    EXPECT_EQ(scene.Quad->Transform->Scale, glm::vec3(50.0f));
    EXPECT_EQ(scene.Quad->Transform->Position, glm::vec3(0.0f));
    EXPECT_EQ(scene.Quad->Transform->RotationAxis, glm::vec3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(scene.Quad->Textures.size(), 1u);
    const auto* image = dynamic_cast<const Texture2D*>(scene.Quad->Textures[0].get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Path, jpeg);
    EXPECT_EQ(image->Width, 512);
    EXPECT_EQ(image->Channels, 1);
    // Starts at -1 so that a failed query, which leaves the variable untouched, cannot pass for
    // texture unit 0.
    GLint sampler = -1;
    glGetUniformiv(scene.GradientShader->Program, glGetUniformLocation(scene.GradientShader->Program, "ImageTexture0"),
                   &sampler);
    EXPECT_EQ(sampler, 0);

    // The terrain is the RAW file just written: byte x 5 - 500, placed at y = -500.
    EXPECT_EQ(scene.Terrain->ObjectShader, scene.TerrainShader);
    EXPECT_EQ(scene.Terrain->Transform->Position, glm::vec3(0.0f, -500.0f, 0.0f));
    const auto* mesh = dynamic_cast<const SMHeightMap*>(scene.Terrain->ObjectMesh.get());
    ASSERT_NE(mesh, nullptr);
    // Scaling comes before smoothing, and the floats are compared exactly, so the order matters. A
    // byte of 0 becomes -500 and a byte of 255 becomes 775 before neighbours are smoothed.
    EXPECT_EQ(mesh->Heights, SmoothHeights(ScaleHeights(PerlinNoise{scene.Seed}.Generate(), 5.0f, -500.0f), 512, 512));
    ASSERT_EQ(scene.Labels.size(), 1u);
    EXPECT_EQ(scene.Labels[0]->Text, "Scene 3");
    EXPECT_TRUE(Registered(*scene.Lights, scene.TerrainShader));
}

// Each row changes the settings, then two frames run: the first makes,
// writes and shows the map of the new settings, the second writes nothing.
struct SettingsCase {
    const char* Name;
    void (*Change)(SceneSettings& settings);
    int Octaves;
    float Frequency;
    // Whether the change must move the seed away from the first one; the other rows must keep it.
    bool NewSeed;
};

TEST_F(NoiseTerrainScene, EachSettingsChangeWritesAndShowsOneNewMap) {
    const Workspace workspace("scene_a01s03_settings", true);
    SceneA01S03& scene = Enter();
    SceneSettings& settings = scene.Controls();
    const std::int32_t first = scene.Seed;
    const std::string raw = "Resources/Textures/Generated/PerlinMap.raw";
    const SettingsCase cases[] = {
        {"seed offset", [](SceneSettings& s) { s.Set("Seed offset", 5); }, 6, PerlinNoise::BaseFrequency, true},
        {"octaves", [](SceneSettings& s) { s.Set("Octaves", 2); }, 2, PerlinNoise::BaseFrequency, false},
        {"frequency", [](SceneSettings& s) { s.Set("Frequency", 0.02f); }, 6, 0.02f, false},
        {"generate", [](SceneSettings& s) { s.Press("Generate"); }, 6, PerlinNoise::BaseFrequency, true},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous row left its settings changed and its files deleted, so each row first goes
        // back to the first map, which takes a frame to appear.
        settings.Reset();
        RunFrame();
        ASSERT_EQ(scene.Seed, first) << "Reset brings back the first map";
        c.Change(settings);
        RunFrame();
        EXPECT_EQ(scene.Seed != first, c.NewSeed);
        // Unsigned subtraction wraps instead of overflowing: a first seed of 2147483647 moved on
        // by 5 becomes -2147483644, and the difference still comes out as 5.
        EXPECT_EQ(static_cast<std::uint32_t>(scene.Seed) - static_cast<std::uint32_t>(first),
                  static_cast<std::uint32_t>(scene.SeedOffset));
        PerlinNoise expected{scene.Seed};
        expected.OctaveCount = c.Octaves;
        expected.Frequency = c.Frequency;
        const std::vector<unsigned char> map = expected.Generate();
        EXPECT_EQ(ReadAll(raw), map);
        const std::string jpeg = "Resources/Textures/Generated/" + SeedName(scene.Seed) + ".jpg";
        ASSERT_TRUE(fs::exists(jpeg));
        ASSERT_EQ(scene.Quad->Textures.size(), 1u);
        const auto* image = dynamic_cast<const Texture2D*>(scene.Quad->Textures[0].get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Path, jpeg);
        const auto* mesh = dynamic_cast<const SMHeightMap*>(scene.Terrain->ObjectMesh.get());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Heights, SmoothHeights(ScaleHeights(map, 5.0f, -500.0f), 512, 512));

        // Nothing is written again until the next change.
        fs::remove(jpeg);
        // With both files gone, a repeated write would bring them back, whereas rewriting the same
        // bytes over an existing file would go unnoticed.
        fs::remove(raw);
        RunFrame();
        EXPECT_FALSE(fs::exists(jpeg));
        EXPECT_FALSE(fs::exists(raw));
        EXPECT_FALSE(settings.Rebuilding());
    }
    settings.Reset();
    RunFrame();
    // The last row deleted this file, so finding the first map here shows that the reset wrote it
    // again.
    EXPECT_EQ(ReadAll(raw), PerlinNoise{first}.Generate());
}

TEST_F(NoiseTerrainScene, QuadShowsTheSameImageFromBothSides) {
    const Workspace workspace("scene_a01s03_sides", true);
    SceneA01S03& scene = Enter();
    RunFrame();
    // Each frame leaves the angle half a turn further on: pi after the first, then 2 pi, which
    // must be stored as 0.
    EXPECT_FLOAT_EQ(scene.Quad->Transform->RotationAngle, 3.1415927f);
    RunFrame();
    EXPECT_FLOAT_EQ(scene.Quad->Transform->RotationAngle, 0.0f) << "a full turn wraps to 0";
    const std::vector<unsigned char> front = ReadFramePixels();

    // From behind: the half-turned copy faces the camera, the other is culled.
    scene.MainCamera->Transform->Position = glm::vec3(0.0f, 0.0f, -100.0f);
    scene.MainCamera->Front = glm::vec3(0.0f, 0.0f, 1.0f);
    RunFrame();
    RunFrame();  // the camera matrices lag one frame behind
    const std::vector<unsigned char> back = ReadFramePixels();

    // The quad spans about 580 pixels around the centre from 100 units away;
    // the same picture, not mirrored, is seen from both sides.
    const std::vector<int> frontCentre = Region(front, 760, 340, 400);
    const std::vector<int> backCentre = Region(back, 760, 340, 400);
    double difference = 0;
    for (size_t k = 0; k < frontCentre.size(); ++k) difference += std::abs(frontCentre[k] - backCentre[k]);
    // A mean of under 2 levels per channel value leaves room for small filtering and rounding
    // differences.
    EXPECT_LT(difference / static_cast<double>(frontCentre.size()), 2.0);
    const auto [low, high] = std::minmax_element(frontCentre.begin(), frontCentre.end());
    // Two blank regions would also match each other, so the image must show some contrast as well.
    EXPECT_GT(*high - *low, 40) << "the quad shows no image";
}

TEST_F(NoiseTerrainScene, WithoutTheGeneratedFolderNothingIsWrittenAndTheTerrainIsSkipped) {
    const Workspace workspace("scene_a01s03_unwritable", false);
    ExpectGlErrors textureErrors;  // the missing image is the texture loader's to report
    // Capturing has to start before the scene is entered, since the load error is printed during
    // entry.
    Log::Capture log;
    SceneA01S03& scene = Enter();
    const std::string out = log.Out();
    EXPECT_NE(out.find("ERROR: Height map failed to load: Resources/Textures/Generated/PerlinMap.raw\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists("Resources/Textures/Generated"));
    EXPECT_EQ(scene.Objects.size(), 3u);
    // The cast gives null both for no mesh at all and for a mesh of another type, so either way of
    // skipping the terrain passes.
    EXPECT_EQ(dynamic_cast<const SMHeightMap*>(scene.Terrain->ObjectMesh.get()), nullptr);
    EXPECT_TRUE(scene.Labels.empty());
    EXPECT_FALSE(Registered(*scene.Lights, scene.TerrainShader));
    // A frame must also run with the terrain's height map absent.
    RunFrame();
}

}  // namespace
