#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <memory>
#include <string>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "scenes/SceneA01S01.h"

// The outline itself, the scissor band and the restored stencil and scissor
// state are checked on the picture in scene_promises_test.cpp.

namespace {

using OutlineScene = SceneTest<SceneA01S01>;

// The gun's angle is set from the clock (60 degrees a second), not stepped
// each frame, so a slow frame does not slow the turn down.
TEST_F(OutlineScene, GunAngleFollowsTheClockNotTheFrameCount) {
    glfwSetTime(1.5);
    scene->Update();
    const float first = scene->Gun->Transform->RotationAngle;
    EXPECT_NEAR(first, 1.5f * 60.0f * DegToRad, 1e-2f);
    EXPECT_EQ(scene->Gun->Transform->RotationAxis, glm::vec3(0.0f, 1.0f, 0.0f));
    scene->Gun->Transform->RotationAngle = 0.0f;
    glfwSetTime(1.5);
    scene->Update();
    EXPECT_NEAR(scene->Gun->Transform->RotationAngle, first, 1e-2f) << "set from the clock, not added to";
}

TEST_F(OutlineScene, FrameLeavesTheStencilTestPassingEverything) {
    scene->Update();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene->Render();
    EXPECT_EQ(GlInteger(GL_STENCIL_FUNC), GL_ALWAYS) << "other scenes' stencil use starts from the default";
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
}

// The settings' uniforms live in shader parts other scenes share. A program
// no scene has set them in holds the designed values, which are the
// scenes' defaults, so every other scene draws as it did.
TEST_F(OutlineScene, SettingUniformsHoldTheDesignedValuesInProgramsNoSceneSets) {
    const auto rim = scene->CreateBlinnPhongRimShader();
    const auto deferred =
        std::make_shared<Shader>("Resources/Shaders/FullScreen.vs", "Resources/Shaders/DeferredLighting.fs");
    const auto outline =
        std::make_shared<Shader>("Resources/Shaders/StencilOutline.vs", "Resources/Shaders/StencilOutline.fs");
    struct Row {
        std::shared_ptr<Shader> Program;
        const char* Uniform;
        float Designed;
    };
    const Row rows[] = {
        {rim, "RimStrength", SceneA01S01::DesignedRimStrength},
        {rim, "RimPower", SceneA01S01::DesignedRimPower},
        {deferred, "RimStrength", SceneA01S01::DesignedRimStrength},
        {deferred, "RimPower", SceneA01S01::DesignedRimPower},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UniformFloat(*row.Program, row.Uniform), row.Designed)
            << row.Program->FragmentPath << " " << row.Uniform;
    EXPECT_EQ(UniformVec3(*outline, "OutlineColor"), scene->OutlineColor) << "red";
    EXPECT_EQ(scene->OutlineColor, glm::vec3(1.0f, 0.0f, 0.0f));
    GlState::UseProgram(0);
}

}  // namespace
