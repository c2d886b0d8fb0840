/*
 * Loads two scenes by number, runs frames in a GL context and compares the scene's objects,
 * lights, labels and uniforms with expected values; the last test checks that leaving a scene
 * frees its GL objects. Enter resets the shared scene globals, switches scene and returns the
 * current one as the type the test asks for. The tests hold that pointer, step with RunFrame, read
 * uniforms back from the shaders and reset the globals at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GlTestEnvironment.h"
#include "app/App.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/AssetCache.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA01S04.h"
#include "scenes/SceneTesting.h"

// What these scenes show on screen is checked in scene_promises_test.cpp.

namespace {

template <typename T>
std::shared_ptr<T> Enter(int id) {
    // The tests also reset at their end, but a failed ASSERT returns early and skips that, so this
    // reset keeps one test's leftovers out of the next.
    ResetSceneGlobals();
    testing::internal::CaptureStdout();  // the kit's one-time uniform notices
    ChangeScene(id);
    testing::internal::GetCapturedStdout();
    // A scene of another type comes back as null, which is why the callers assert the pointer
    // before using it.
    return std::dynamic_pointer_cast<T>(CurrentScene);
}

TEST(FogScene, FogIsOffAfterTheFrameAndOnlyShaderBIsAnimated) {
    auto scene = Enter<SceneA01S04>(9);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->Objects.size(), 15u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[11], scene->LitGun);
    EXPECT_EQ(scene->Objects[12], scene->GunA);
    EXPECT_EQ(scene->Objects[14], scene->GunC);
    EXPECT_EQ(scene->GunA->Transform->Position, glm::vec3(-150.0f, 0.0f, -50.0f));
    EXPECT_EQ(scene->GunC->Transform->Position, glm::vec3(50.0f, 0.0f, -50.0f));
    EXPECT_EQ(scene->Spheres.size(), 10u);
    EXPECT_EQ(scene->Spheres.back()->Transform->Position, glm::vec3(0.0f, 0.0f, 100.0f));
    for (size_t i = 0; i < 9; ++i) {
        // RotationAngle is in radians; dividing by pi/180 gives degrees, so 1.5707963 becomes 90.
        // The tolerance below absorbs the float rounding.
        const float degrees = scene->Spheres[i]->Transform->RotationAngle / 0.017453292f;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f) << "whole-degree start angle";
        EXPECT_LT(degrees, 360.0f);
    }

    RunFrame();
    RunFrame();
    EXPECT_EQ(UniformInt(*scene->RimShader, "enableFog"), 0);
    EXPECT_EQ(UniformInt(*scene->SkyboxShader, "enableFog"), 0);
    EXPECT_NEAR(UniformFloat(*scene->Texture3DShaderB, "Scaler"), scene->SceneRenderer->CurrentTime / 10.0f, 1e-5f);
    EXPECT_EQ(UniformFloat(*scene->Texture3DShaderA, "Scaler"), 0.0f);
    EXPECT_EQ(UniformFloat(*scene->Texture3DShaderC, "Scaler"), 0.0f);
    // Uniform values belong to a program, so the different Scaler values above need separate
    // shaders for A and B.
    EXPECT_NE(scene->Texture3DShaderA, scene->Texture3DShaderB);
    ResetSceneGlobals();
}

TEST(TestBench, ContentsLightsAndTheBouncyLabelCentre) {
    auto scene = Enter<SceneTesting>(0);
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

    RunFrame();
    RunFrame();
    // Taken before the third frame, because that frame places the label from this measurement.
    // With a width of 200, x must come out as -800, since -800 + 100 = -700.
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
    EXPECT_NEAR(UniformFloat(*scene->MixShader, "BlendRatio"), std::abs(std::sin(scene->SceneRenderer->CurrentTime)), 1e-5f);
    ResetSceneGlobals();
}

TEST(SceneRelease, LeavingTheTestBenchDeletesItsGlObjects) {
    auto scene = Enter<SceneTesting>(0);
    ASSERT_NE(scene, nullptr);
    RunFrame();
    // Saved as plain numbers, because the objects that own them are gone when the names are
    // checked again.
    const GLuint skyTexture = scene->Sky->Textures[0]->Id;
    const GLuint sphereTexture = scene->Spheres[0]->Textures[1]->Id;
    // Models share their mesh through the asset cache; the scene held its only user.
    const GLuint gunVao =
        dynamic_cast<StaticMesh&>(*dynamic_cast<SharedMesh&>(*scene->Gun->ObjectMesh).Target).Vao.Id;
    const GLuint glyph = scene->Labels[0]->Glyphs['T'].TextureId;
    const GLuint program = scene->RimShader->Program;
    for (GLuint texture : {skyTexture, sphereTexture, glyph}) ASSERT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(glIsVertexArray(gunVao));
    // The test's own pointer would keep the scene and its GL objects alive, so it has to go before
    // the scene change.
    scene.reset();

    ChangeScene(2);
    RunFrame();  // releases the retired test bench
    for (GLuint texture : {skyTexture, sphereTexture, glyph}) EXPECT_FALSE(glIsTexture(texture)) << texture;
    EXPECT_FALSE(glIsVertexArray(gunVao));
    // GL keeps a deleted program for as long as it is current, so this also needs the old program
    // to be out of use by now.
    EXPECT_FALSE(glIsProgram(program));
    ResetSceneGlobals();
}

}  // namespace
