#include <gtest/gtest.h>

#include <string>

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
