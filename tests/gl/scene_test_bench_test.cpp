/*
 * Runs the test bench scene through whole frames and checks its contents, its animation clock and
 * the release of its GL objects. Each test enters the scene afresh with EnterScene, draws with
 * RunFrame and ends by clearing the shared scene globals. The checks compare what a frame left
 * behind, in label positions, scroll phases, rotation angles and shader uniforms, with values
 * worked out from the time that same frame read, so they do not depend on how fast the machine is.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/AssetCache.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneTesting.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

TEST(TestBench, ContentsLightsAndTheBouncyLabelCentre) {
    auto scene = EnterScene<SceneTesting>(0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->Objects.size(), 16u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[10], scene->TenthSphere);
    EXPECT_EQ(scene->Objects[11], scene->BlueCube);
    EXPECT_EQ(scene->Objects[12], scene->RedCube);
    EXPECT_EQ(scene->Objects[13], scene->Gun);
    EXPECT_EQ(scene->Objects[14], scene->MixPyramid);
    ASSERT_EQ(scene->Labels.size(), 6u);
    EXPECT_EQ(scene->Labels[1], scene->HoverCaption);
    EXPECT_EQ(scene->Labels[3], scene->LeftMarquee);
    EXPECT_EQ(scene->Labels[5], scene->BouncyLabel);
    EXPECT_EQ(scene->Labels[0]->Text, "Testing Scene");

    ASSERT_EQ(scene->Lights->LightCount, 2);
    EXPECT_EQ(scene->Lights->PointLights[0]->Color, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(scene->Lights->PointLights[0]->Position, scene->RedCube->Transform->Position);
    EXPECT_EQ(scene->Lights->PointLights[1]->Color, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(scene->Lights->PointLights[1]->Position, scene->BlueCube->Transform->Position);

    // The order matters: the bounds must be read after a frame has drawn the label and before the
    // next frame, which places the label by them.
    RunFrame();
    RunFrame();
    const glm::vec4 measured = scene->BouncyLabel->GetBounds();  // from this frame's draw
    const float scale = scene->BouncyLabel->Scale.x;
    RunFrame();
    // Placed from the previous frame's measurement, the centre sits on (-700, 400).
    const glm::vec2 position = scene->BouncyLabel->Position;
    EXPECT_NEAR(position.x + measured.z / 2.0f, -700.0f, 1e-3f);
    EXPECT_NEAR(position.y + measured.w / 2.0f, 400.0f, 1e-3f);
    EXPECT_GT(measured.z, 60.0f * scale) << "measured, not the 27-per-character estimate";
    EXPECT_TRUE(scene->LeftMarquee->Marquee && scene->RightMarquee->Marquee);
    EXPECT_FALSE(scene->HoverCaption->Marquee);
    // The blend follows the absolute sine of the last frame's time, so it stays between 0 and 1:
    // at 2.0 seconds it would be about 0.909.
    EXPECT_NEAR(UniformFloat(*scene->MixShader, "BlendRatio"), std::abs(std::sin(scene->SceneRenderer->CurrentTime)),
                1e-5f);
    ResetSceneGlobals();
}

// The label speed scales the labels' clock; a pause holds every animation
// (labels, turning objects, texture blend) while the clock runs on, and
// resuming shows what the clock shows.
TEST(TestBench, LabelSpeedAndPause) {
    auto scene = EnterScene<SceneTesting>(0);
    ASSERT_NE(scene, nullptr);
    SceneSettings& settings = scene->Controls();
    // A frame at clock t (give or take the microseconds the frame takes to start); returns the clock it read.
    auto frameAt = [&](double t) {
        // Sets the renderer's last time 0.04 seconds behind the clock, whatever the jump between
        // calls, even backwards as from 10.3 to 10.0 below.
        scene->SceneRenderer->CurrentTime = static_cast<float>(t) - 0.04f;
        glfwSetTime(t);
        RunFrame();
        return scene->SceneRenderer->CurrentTime;
    };
    frameAt(10.0);

    ASSERT_TRUE(settings.Set("Label speed", 1.5f));
    // At a clock of 10.3 the labels' own time is about 15.45. The time the frame really read is
    // used, since the clock runs on after it is set.
    const float fast = frameAt(10.3) * 1.5f;
    EXPECT_FLOAT_EQ(scene->RightMarquee->ScrollPhase, RightMarqueePhase(fast));
    EXPECT_FLOAT_EQ(scene->LeftMarquee->ScrollPhase, LeftMarqueePhase(fast));
    settings.Reset();

    // Angles and blend are recorded from this frame, after the reset has put the label speed back.
    // They are the baseline for both the paused and the resumed checks.
    const float pausedAt = frameAt(10.0);
    const float sphere = scene->Spheres.front()->Transform->RotationAngle;
    const float gun = scene->Gun->Transform->RotationAngle;
    const float blend = UniformFloat(*scene->MixShader, "BlendRatio");
    ASSERT_TRUE(settings.Set("Pause", true));
    // The clock moves on a whole second here, so a pause that did not hold would show in each of
    // the values below.
    frameAt(11.0);
    EXPECT_EQ(scene->Spheres.front()->Transform->RotationAngle, sphere);
    EXPECT_EQ(scene->Gun->Transform->RotationAngle, gun);
    EXPECT_EQ(UniformFloat(*scene->MixShader, "BlendRatio"), blend);
    EXPECT_FLOAT_EQ(scene->RightMarquee->ScrollPhase, RightMarqueePhase(pausedAt));

    ASSERT_TRUE(settings.Set("Pause", false));
    const float resumedAt = frameAt(11.0);
    // Turning is 60 degrees a second, converted to radians: one second between the two frames
    // gives about 1.0472. The paused second counts in full, because angles follow the clock and
    // not the sum of unpaused frames.
    const float turned = (resumedAt - pausedAt) * 60.0f * 0.017453292f;
    EXPECT_NEAR(scene->Spheres.front()->Transform->RotationAngle - sphere, turned, 1e-4f);
    EXPECT_NEAR(scene->Gun->Transform->RotationAngle - gun, turned, 1e-4f);
    EXPECT_FLOAT_EQ(scene->RightMarquee->ScrollPhase, RightMarqueePhase(resumedAt));
    ResetSceneGlobals();
}

TEST(SceneRelease, LeavingTheTestBenchDeletesItsGlObjects) {
    auto scene = EnterScene<SceneTesting>(0);
    ASSERT_NE(scene, nullptr);
    RunFrame();
    // The names are copied as plain numbers while the scene lives, so they can still be queried
    // once it is gone.
    const GLuint skyTexture = scene->Sky->Textures[0]->Id;
    const GLuint sphereTexture = scene->Spheres[0]->Textures[1]->Id;
    // Models share their mesh through the asset cache; the scene held its only user.
    const GLuint gunVao = dynamic_cast<StaticMesh&>(*dynamic_cast<SharedMesh&>(*scene->Gun->ObjectMesh).Target).Vao.Id;
    const GLuint glyph = scene->Labels[0]->Glyphs['T'].TextureId;
    const GLuint program = scene->RimShader->Program;
    // Proves that the names are live objects now; otherwise the checks for deleted ones further
    // down would pass without showing anything.
    for (GLuint texture : {skyTexture, sphereTexture, glyph}) ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsVertexArray(gunVao));
    // This local pointer is an owner too and would keep the scene alive through the change below.
    scene.reset();

    ChangeScene(2);
    RunFrame();  // releases the retired test bench
    for (GLuint texture : {skyTexture, sphereTexture}) EXPECT_FALSE(glIsTexture(texture)) << texture;
    EXPECT_EQ(CurrentScene->Labels[0]->Glyphs['T'].TextureId, glyph) << "glyphs pass to the next scene's labels";
    EXPECT_FALSE(glIsVertexArray(gunVao));
    EXPECT_FALSE(glIsProgram(program));
    ResetSceneGlobals();
}

}  // namespace
