#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA02S03.h"
#include "terrain/HeightMap.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

// The GL objects the scene's own frame buffer holds.
OwnedGl Owned(const SceneA02S03& scene) {
    return {{scene.ScreenBuffer->Id}, {scene.ScreenBuffer->AttachedRenderbuffer->Id}, {}, {}};
}

using PostProcessScene = SceneTest<SceneA02S03>;

TEST_F(PostProcessScene, BuildsTheWorldTheTargetAndAQuadShowingItsTexture) {
    ASSERT_EQ(scene->Objects.size(), 4u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[1], scene->Gun);
    EXPECT_EQ(scene->Objects[2], scene->Ball);
    EXPECT_EQ(scene->Objects[3], scene->Terrain);
    ASSERT_NE(scene->ScreenQuad, nullptr);
    for (const auto& object : scene->Objects) EXPECT_NE(object, scene->ScreenQuad) << "drawn by the scene itself";
    EXPECT_EQ(scene->ScreenCamera->Transform->Position, glm::vec3(0.0f, 0.0f, 200.0f));
    EXPECT_NE(scene->ScreenBuffer->AttachedRenderbuffer, nullptr) << "depth and stencil for the off-screen pass";

    ASSERT_EQ(scene->ScreenQuad->Textures.size(), 2u);
    EXPECT_EQ(scene->ScreenQuad->Textures[0], scene->ScreenBuffer->TargetTexture);
    auto noise = std::dynamic_pointer_cast<Texture2D>(scene->ScreenQuad->Textures[1]);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->Path, "Resources/Textures/noise1.jpg");
    EXPECT_EQ(UniformInt(*scene->ScanlineShader, "ImageTexture0"), 0);
    EXPECT_EQ(UniformInt(*scene->ScanlineShader, "ImageTexture1"), 1);
    EXPECT_EQ(scene->Lights->Shaders.size(), 2u);
}

TEST_F(PostProcessScene, TabStepsThroughTheSixEffectsInOrder) {
    while (scene->EffectIndex != 0) scene->CycleEffect();
    const char* order[] = {"TextureInvert.fs",          "TextureGreyscale.fs", "PP_Rain.fs",      "PP_Scanlines.fs",
                           "PP_ChromaticAberration.fs", "Texture.fs",          "TextureInvert.fs"};
    for (const char* expected : order) {
        scene->CycleEffect();
        EXPECT_EQ(scene->ScreenQuad->ObjectShader->FragmentPath, std::string("Resources/Shaders/") + expected);
        EXPECT_EQ(scene->ScreenQuad->ObjectShader->VertexPath, "Resources/Shaders/Default.vs");
        EXPECT_EQ(scene->ScreenQuad->ObjectShader, scene->Effects[static_cast<size_t>(scene->EffectIndex)]);
        EXPECT_EQ(scene->ScreenQuad->Textures.size(), 2u) << "the textures stay";
    }
}

TEST_F(PostProcessScene, UpdateWritesTimeToTheAnimatedEffectsWhicheverIsShown) {
    while (scene->EffectIndex != 0) scene->CycleEffect();
    scene->Update();
    const float now = scene->SceneRenderer->CurrentTime;
    for (const auto& shader : {scene->RainShader, scene->ChromaticAberrationShader, scene->ScanlineShader})
        EXPECT_EQ(UniformFloat(*shader, "Time"), now) << shader->FragmentPath;
}

// The panel's list of effects and Tab step the same index: the list shows
// where Tab left it, and an effect picked in the list is on the screen from
// the next frame, and Tab goes on from there.
TEST_F(PostProcessScene, TheEffectListAndTabStayInStep) {
    while (scene->EffectIndex != 0) scene->CycleEffect();  // the designed effect, should the list be declared now
    SceneSettings& settings = scene->Controls();
    const SceneSettings::Control* list = settings.Find("Effect");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Choices.size(), scene->Effects.size());
    settings.Reset();
    for (size_t k = 1; k <= scene->Effects.size(); ++k) {
        scene->OnTab();
        EXPECT_EQ(list->Current(), SceneSettings::Value(static_cast<int>(k % scene->Effects.size())));
    }
    for (int picked : {3, 5, 1, 4}) {
        ASSERT_TRUE(settings.Set("Effect", picked));
        scene->Update();
        EXPECT_EQ(scene->ScreenQuad->ObjectShader, scene->Effects[static_cast<size_t>(picked)]);
        scene->OnTab();
        const int next = (picked + 1) % static_cast<int>(scene->Effects.size());
        EXPECT_EQ(scene->ScreenQuad->ObjectShader, scene->Effects[static_cast<size_t>(next)]);
        EXPECT_EQ(list->Current(), SceneSettings::Value(next));
    }
    settings.Reset();
    scene->Update();
    EXPECT_EQ(scene->ScreenQuad->ObjectShader, scene->TextureShader);
}

// One frame at a fixed clock.
std::vector<unsigned char> FrameAtFixedClock(SceneA02S03& scene) {
    glfwSetTime(12.0);
    scene.Update();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Render();
    return ReadFramePixels();
}

// Pixels whose largest channel difference is over 24.
int PixelsDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int gap = 0;
        for (size_t c = 0; c < 3; ++c) gap = std::max(gap, std::abs(a[i + c] - b[i + c]));
        count += gap > 24;
    }
    return count;
}

// Window pixels x0 <= x < x1, y0 <= y < y1 (y up).
struct Box {
    int X0 = 1920, Y0 = 1080, X1 = 0, Y1 = 0;
};

// Where the screen quad is drawn: the pixels the negative changes.
Box ScreenOnWindow(SceneA02S03& scene) {
    SceneSettings& settings = scene.Controls();
    settings.Set("Effect", 0);
    const std::vector<unsigned char> plain = FrameAtFixedClock(scene);
    settings.Set("Effect", 1);
    const std::vector<unsigned char> negative = FrameAtFixedClock(scene);
    // The screen is the rows and columns where many pixels changed: a few
    // changed pixels elsewhere (some runs show a spot of the gun's hammer
    // lit differently) do not widen it.
    constexpr int Many = 100;
    std::vector<int> columns(1920, 0), rows(1080, 0);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            const size_t i = 4 * (static_cast<size_t>(y) * 1920 + static_cast<size_t>(x));
            if (std::abs(plain[i] - negative[i]) + std::abs(plain[i + 1] - negative[i + 1]) < 60) continue;
            ++columns[static_cast<size_t>(x)];
            ++rows[static_cast<size_t>(y)];
        }
    Box box;
    for (int x = 0; x < 1920; ++x) {
        if (columns[static_cast<size_t>(x)] < Many) continue;
        box.X0 = std::min(box.X0, x);
        box.X1 = std::max(box.X1, x + 1);
    }
    for (int y = 0; y < 1080; ++y) {
        if (rows[static_cast<size_t>(y)] < Many) continue;
        box.Y0 = std::min(box.Y0, y);
        box.Y1 = std::max(box.Y1, y + 1);
    }
    return box;
}

double MeanBrightness(const std::vector<unsigned char>& frame, const Box& box) {
    double sum = 0.0;
    for (int y = box.Y0; y < box.Y1; ++y)
        for (int x = box.X0; x < box.X1; ++x) {
            const size_t i = 4 * (static_cast<size_t>(y) * 1920 + static_cast<size_t>(x));
            sum += (frame[i] + frame[i + 1] + frame[i + 2]) / 3.0;
        }
    return sum / std::max(1, (box.X1 - box.X0) * (box.Y1 - box.Y0));
}

struct StrengthCase {
    const char* Label;
    int Effect;  // index of the effect the strength belongs to
    SceneSettings::Value Set;
    int LeastPixels;  // window pixels the change must move by more than 24 levels
};

class EffectStrength : public PostProcessScene, public ::testing::WithParamInterface<StrengthCase> {};

// A strength changes its own effect's picture, and nothing while another
// effect is shown.
TEST_P(EffectStrength, ChangesItsOwnEffectOnly) {
    const StrengthCase& row = GetParam();
    while (scene->EffectIndex != 0) scene->CycleEffect();
    SceneSettings& settings = scene->Controls();
    settings.Reset();
    const std::vector<unsigned char> plain = FrameAtFixedClock(*scene);
    ASSERT_TRUE(settings.Set(row.Label, row.Set));
    EXPECT_LE(PixelsDiffering(plain, FrameAtFixedClock(*scene)), 20) << "with the plain copy shown";

    ASSERT_TRUE(settings.Set("Effect", row.Effect));
    const std::vector<unsigned char> changed = FrameAtFixedClock(*scene);
    ASSERT_TRUE(settings.Set(row.Label, settings.Find(row.Label)->Default));
    const std::vector<unsigned char> designed = FrameAtFixedClock(*scene);
    EXPECT_GE(PixelsDiffering(designed, changed), row.LeastPixels);
    settings.Reset();
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectStrength,
                         ::testing::Values(StrengthCase{"Aberration offset", 5, 0.05f, 8000},
                                           StrengthCase{"Scan-line count", 4, 40, 40000},
                                           StrengthCase{"Rain amount", 3, 1.0f, 8000}),
                         [](const auto& row) { return std::to_string(row.param.Effect); });

// More rain, more streaks: the screen brightens as the share of raining
// columns grows, and with none it is the overcast picture alone.
TEST_F(PostProcessScene, MoreRainBrightensTheScreen) {
    while (scene->EffectIndex != 0) scene->CycleEffect();
    SceneSettings& settings = scene->Controls();
    settings.Reset();
    const Box screen = ScreenOnWindow(*scene);
    ASSERT_GT((screen.X1 - screen.X0) * (screen.Y1 - screen.Y0), 100000) << "the screen is in view";
    ASSERT_TRUE(settings.Set("Effect", 3));
    std::vector<double> brightness;
    for (float amount : {0.0f, 0.5f, 1.0f}) {
        ASSERT_TRUE(settings.Set("Rain amount", amount));
        brightness.push_back(MeanBrightness(FrameAtFixedClock(*scene), screen));
    }
    // The streaks fall with the clock, which moves on by however long the
    // machine takes between pinning it and reading it: rain in every column
    // against none is the comparison that load cannot upset.
    EXPECT_GT(brightness[1], brightness[0] + 0.5);
    EXPECT_GT(brightness[2], brightness[0] + 3.0);
    settings.Reset();
}

TEST(PostProcessSceneWithoutTerrain, HasNoQuadTabChangesNothingAndItsTargetIsReleased) {
    auto scene = BuildScene<SceneA02S03>(MissingTerrain);
    EXPECT_EQ(scene->ScreenQuad, nullptr);
    EXPECT_EQ(scene->EffectIndex, -1);
    scene->CycleEffect();
    EXPECT_EQ(scene->EffectIndex, -1);
    EXPECT_TRUE(scene->Lights->Shaders.empty());
    scene->Update();
    scene->Render();
    ExpectBackOnTheWindow("without the quad");

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
