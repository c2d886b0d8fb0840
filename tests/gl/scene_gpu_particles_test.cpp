#include <gtest/gtest.h>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/Texture.h"
#include "particles/ParticleSystem_GPU.h"
#include "scenes/SceneA03S03.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

// The GL objects the scene's particle system holds.
OwnedGl Owned(const SceneA03S03& scene) {
    const ParticleSystem_GPU& particles = *scene.Particles;
    return {{},
            {},
            {particles.PositionBuffer->Id, particles.VelocityBuffer->Id, particles.InitialVelocityBuffer->Id},
            {particles.VertexArrayObject.Id}};
}

// One frame only: a million sprites are slow to rasterise in software.
TEST_F(SceneSwitch, GpuParticleSceneStepsTheSimulationWithTheFrameTime) {
    ChangeScene(3);
    auto scene = std::dynamic_pointer_cast<SceneA03S03>(CurrentScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->Particles, nullptr);
    EXPECT_EQ(scene->Objects.size(), 1u);
    EXPECT_EQ(scene->Particles->EmitterOrigin, glm::vec3(0.0f));
    auto texture = std::dynamic_pointer_cast<Texture2D>(scene->Particles->ParticleTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Path, "Resources/Textures/snowflake.png");
    EXPECT_EQ(scene->Particles->RenderShader, scene->RenderShader);
    EXPECT_EQ(scene->Particles->ComputeShader, scene->ComputeShader);

    RunFrame();
    EXPECT_EQ(scene->Particles->VelocityLifeChange,
              VelocityLifeChangeFor(glm::vec3(0.0f, -9.8f, 0.0f), ParticleStep(scene->SceneRenderer->DeltaTime)));
    EXPECT_GT(scene->Particles->VelocityLifeChange.w, 0.0f);
    ExpectBackOnTheWindow("after the particles");
    EXPECT_TRUE(scene->Lights->Shaders.empty());

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
