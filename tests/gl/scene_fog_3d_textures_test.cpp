/*
 * Enters the fog scene by its id, 9, and checks it through its object list, its transforms and the
 * uniform values its shaders still hold once RunFrame returns. The first test pins the layout and
 * which shader the clock animates. The second sets the clock by hand before each frame, so values
 * from different moments can be compared.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA01S04.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

TEST(FogScene, FogIsOffAfterTheFrameAndOnlyShaderBIsAnimated) {
    auto scene = EnterScene<SceneA01S04>(9);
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
    // Covers the first nine spheres; the tenth is the one checked by position above. Dividing by
    // pi/180 turns the stored radians into degrees, and the tolerance absorbs float rounding.
    for (size_t i = 0; i < 9; ++i) {
        const float degrees = scene->Spheres[i]->Transform->RotationAngle / 0.017453292f;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f) << "whole-degree start angle";
        EXPECT_LT(degrees, 360.0f);
    }

    RunFrame();
    RunFrame();
    EXPECT_EQ(UniformInt(*scene->RimShader, "enableFog"), 0);
    EXPECT_EQ(UniformInt(*scene->SkyboxShader, "enableFog"), 0);
    EXPECT_NEAR(UniformFloat(*scene->Texture3DShaderB, "Scaler"), scene->SceneRenderer->CurrentTime / 10.0f, 1e-5f);
    // GL starts uniforms at zero, so this fails as soon as a frame writes a nonzero value here.
    EXPECT_EQ(UniformFloat(*scene->Texture3DShaderA, "Scaler"), 0.0f);
    EXPECT_EQ(UniformFloat(*scene->Texture3DShaderC, "Scaler"), 0.0f);
    EXPECT_NE(scene->Texture3DShaderA, scene->Texture3DShaderB);
    ResetSceneGlobals();
}

// The settings reach the shaders of the frame: fog density and its share of
// the sky's haze, and the stripes' speed; the turning models follow the
// clock, so a frame at an earlier clock shows them where they were then.
TEST(FogScene, SettingsReachTheShadersAndTheModelsTurnWithTheClock) {
    auto scene = EnterScene<SceneA01S04>(9);
    ASSERT_NE(scene, nullptr);
    SceneSettings& settings = scene->Controls();
    auto frameAt = [&](double t) {
        // Backdating the last frame's time gives the next one a step of about 0.04 s, even when t
        // goes backwards.
        scene->SceneRenderer->CurrentTime = static_cast<float>(t) - 0.04f;
        glfwSetTime(t);
        RunFrame();
    };
    frameAt(10.0);
    EXPECT_FLOAT_EQ(UniformFloat(*scene->RimShader, "ModelFogDensity"), 0.0035f);
    EXPECT_FLOAT_EQ(UniformFloat(*scene->SkyboxShader, "FogStrength"), 1.0f);
    const float gunAt10 = scene->LitGun->Transform->RotationAngle;
    const float sphereAt10 = scene->Spheres.front()->Transform->RotationAngle;

    ASSERT_TRUE(settings.Set("Fog density", 0.007f));
    ASSERT_TRUE(settings.Set("Stripe speed", 2.0f));
    frameAt(11.0);
    EXPECT_FLOAT_EQ(UniformFloat(*scene->RimShader, "ModelFogDensity"), 0.007f);
    // The strength is relative to the starting density: 0.007 / 0.0035 = 2.
    EXPECT_FLOAT_EQ(UniformFloat(*scene->SkyboxShader, "FogStrength"), 2.0f);
    EXPECT_NEAR(UniformFloat(*scene->Texture3DShaderB, "Scaler"), scene->SceneRenderer->CurrentTime * 2.0f / 10.0f,
                1e-6f);
    EXPECT_EQ(UniformInt(*scene->RimShader, "enableFog"), 0) << "fog is off again after the frame";
    // One second at 60 degrees is about 1.047 rad. The GLFW clock runs on after being set, and
    // 1e-3 rad allows roughly 1 ms of that.
    EXPECT_NEAR(scene->LitGun->Transform->RotationAngle - gunAt10, 60.0f * 0.017453292f, 1e-3f)
        << "60 degrees a second";
    EXPECT_NEAR(scene->Spheres.front()->Transform->RotationAngle - sphereAt10, 60.0f * 0.017453292f, 1e-3f);

    // An angle summed up frame by frame would have turned further here instead of returning.
    frameAt(10.0);
    EXPECT_NEAR(scene->LitGun->Transform->RotationAngle, gunAt10, 1e-3f);
    EXPECT_NEAR(scene->Spheres.front()->Transform->RotationAngle, sphereAt10, 1e-3f);
    ResetSceneGlobals();
}

}  // namespace
