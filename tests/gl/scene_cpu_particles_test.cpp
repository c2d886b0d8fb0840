/*
 * Checks the fire and snow particle systems of SceneA03S02 through the live scene. The
 * parameterised tests run one body over a table, either of the two systems or of settings and
 * their expected effect. The scene switch tests enter the scene, run frames or updates, and then
 * look at particle data, at the GL state left behind and at the release of GL objects. Settings
 * act through the scene's controls and show their effect once Update or Restart has run.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "core/Random.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"
#include "scenes/SceneA03S02.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

// The GL objects the scene's two particle systems hold.
OwnedGl Owned(const SceneA03S02& scene) {
    // OwnedGl is filled by position: the first two lists stay empty, the third takes the particle
    // buffers and the fourth the vertex arrays.
    return {{},
            {},
            {scene.Fire->ParticleBuffer->Id, scene.Snow->ParticleBuffer->Id},
            {scene.Fire->VertexArrayObject.Id, scene.Snow->VertexArrayObject.Id}};
}

// One of the scene's two systems, as the scene sets it up.
struct SystemCase {
    // Also becomes the suffix of the test's name, so it has to be made of characters that
    // GoogleTest accepts there.
    const char* Name;
    // A function rather than a reference, because the table is built before any scene exists.
    // Lambdas without captures convert to this pointer type, and each test calls it on its own
    // scene.
    ParticleSystem& (*Of)(SceneA03S02&);
    glm::vec3 Origin;
    bool CullingOff;  // the snow is seen from below as well
    const char* Sprite;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SystemCase. Failures then show the name instead of raw bytes.
void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.Name; }

class CpuParticleSystem : public SceneTest<SceneA03S02>, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(CpuParticleSystem, StandsAtItsOriginWithItsSpriteAndFourThousandParticles) {
    ParticleSystem& system = GetParam().Of(*scene);
    EXPECT_EQ(system.Origin, GetParam().Origin);
    EXPECT_EQ(system.CullingOff, GetParam().CullingOff);
    EXPECT_EQ(system.ParticleShader, scene->ParticleShader) << "one program for both";
    // The path is read through Texture2D, so the cast must succeed before anything is
    // dereferenced.
    auto texture = std::dynamic_pointer_cast<Texture2D>(system.ParticleTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Path, std::string("Resources/Textures/") + GetParam().Sprite);
    EXPECT_EQ(system.Particles.size(), 4000u);
}

INSTANTIATE_TEST_SUITE_P(FireAndSnow, CpuParticleSystem,
                         ::testing::Values(SystemCase{"Fire", [](SceneA03S02& s) -> ParticleSystem& { return *s.Fire; },
                                                      glm::vec3(0.0f), false, "fire.png"},
                                           SystemCase{"Snow", [](SceneA03S02& s) -> ParticleSystem& { return *s.Snow; },
                                                      glm::vec3(50.0f, 10.0f, 0.0f), true, "snowflake.png"}),
                         [](const ::testing::TestParamInfo<SystemCase>& row) { return std::string(row.param.Name); });

TEST_F(SceneSwitch, CpuParticleSceneDrawsSnowThenFireOverTheSky) {
    ChangeScene(2);
    auto scene = std::dynamic_pointer_cast<SceneA03S02>(CurrentScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->Objects.size(), 1u) << "the sky only";
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    ASSERT_NE(scene->Fire, nullptr);
    ASSERT_NE(scene->Snow, nullptr);

    for (int frame = 0; frame < 2; ++frame) RunFrame();
    EXPECT_NE(scene->Fire->Positions[0], glm::vec3(0.0f)) << "moving";
    // Snow is drawn with culling off. If that state leaked out of its draw, whatever is drawn next
    // would show its back faces.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "on again after the snow";
    // Starts as the opposite of the expected value, so a query that writes nothing fails the
    // check.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_TRUE(scene->Lights->Shaders.empty()) << "no lit shader in this scene";

    // The GL names are collected here, while the scene still holds its objects.
    ExpectReleasedWith(scene, Owned(*scene));
}

// What a frame does to each system under a setting: a system that is paused
// or switched off holds still; the others move.
struct HoldCase {
    const char* Label;
    bool Value;
    bool FireMoves, SnowMoves;
};

class CpuParticleSettings : public SceneTest<SceneA03S02>, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(CpuParticleSettings, HeldSystemsStayWhereTheyAre) {
    const HoldCase& c = GetParam();
    SceneSettings& settings = scene->Controls();
    // Each row starts from the default settings, so the one value set next accounts for any system
    // that holds still.
    settings.Reset();
    ASSERT_TRUE(settings.Set(c.Label, c.Value));
    // Puts the GLFW clock 0.1 s ahead of the renderer's CurrentTime, so a system that stays put
    // does so because of the setting and not for lack of elapsed time.
    glfwSetTime(1.0);
    scene->SceneRenderer->CurrentTime = 0.9f;
    // These are copies. References would follow the update and compare equal to themselves.
    const std::vector<glm::vec3> fire = scene->Fire->Positions, snow = scene->Snow->Positions;
    scene->Update();
    EXPECT_EQ(scene->Fire->Positions != fire, c.FireMoves);
    EXPECT_EQ(scene->Snow->Positions != snow, c.SnowMoves);
    settings.Reset();
}

// The last row is the control: with Pause off both systems move, so the stillness in the first row
// comes from the pause.
INSTANTIATE_TEST_SUITE_P(Settings, CpuParticleSettings,
                         ::testing::Values(HoldCase{"Pause", true, false, false}, HoldCase{"Fire", false, false, true},
                                           HoldCase{"Snow", false, true, false}, HoldCase{"Pause", false, true, true}),
                         [](const ::testing::TestParamInfo<HoldCase>& row) {
                             // Pause appears in two rows, so the value has to be part of the name:
                             // PauseOn and PauseOff.
                             return std::string(row.param.Label) + (row.param.Value ? "On" : "Off");
                         });

// The emission rate resizes both pools once, to the designed 4000 times the
// rate; Restart makes every particle new at that size, as Init made them.
TEST_F(SceneSwitch, EmissionRateResizesBothPoolsOnceAndRestartRepeatsInit) {
    // Restarts the random sequence before the scene makes its particles. The same reset ahead of
    // Restart replays it, so the spawn points can be compared one by one.
    ResetRandom();
    auto scene = EnterScene<SceneA03S02>(2);
    ASSERT_NE(scene, nullptr);
    // Keeps the spawn points by value, since the pool they come from is resized below.
    const std::vector<glm::vec3> snowSpawns = [&] {
        std::vector<glm::vec3> spawns;
        for (const Particle& p : scene->Snow->Particles) spawns.push_back(p.Origin);
        return spawns;
    }();
    SceneSettings& settings = scene->Controls();
    ASSERT_TRUE(settings.Set("Emission rate", 2.5f));
    // Setting the rate just marks a rebuild as pending; Update carries it out and clears the mark.
    // At 2.5 each pool grows to 4000 * 2.5 = 10000.
    EXPECT_TRUE(settings.Rebuilding());
    scene->Update();
    EXPECT_FALSE(settings.Rebuilding());
    EXPECT_EQ(scene->Fire->Particles.size(), 10000u);
    EXPECT_EQ(scene->Snow->Particles.size(), 10000u);

    ASSERT_TRUE(settings.Set("Emission rate", 1.0f));
    ResetRandom();
    // No Update runs between setting the rate and this call, so Restart itself has to apply the
    // pending rate and bring the pool back to 4000.
    scene->Restart();
    // Stops the test on a wrong size, because the loop below indexes the new pool by the old
    // count.
    ASSERT_EQ(scene->Snow->Particles.size(), 4000u);
    for (size_t i = 0; i < snowSpawns.size(); ++i) ASSERT_EQ(scene->Snow->Particles[i].Origin, snowSpawns[i]) << i;
    scene->Update();
    EXPECT_EQ(scene->Snow->Particles.size(), 4000u) << "the rate applied by Restart is not applied again";
    ResetSceneGlobals();
}

}  // namespace
