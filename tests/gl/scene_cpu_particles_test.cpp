#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"
#include "scenes/SceneA03S02.h"

// What the scene shows on screen is checked in scene_promises_test.cpp.

namespace {

// The GL objects the scene's two particle systems hold.
OwnedGl Owned(const SceneA03S02& scene) {
    return {{},
            {},
            {scene.Fire->ParticleBuffer->Id, scene.Snow->ParticleBuffer->Id},
            {scene.Fire->VertexArrayObject.Id, scene.Snow->VertexArrayObject.Id}};
}


TEST_F(SceneSwitch, CpuParticleSceneDrawsSnowThenFireOverTheSky) {
    ChangeScene(2);
    auto scene = std::dynamic_pointer_cast<SceneA03S02>(CurrentScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->Objects.size(), 1u) << "the sky only";
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    ASSERT_NE(scene->Fire, nullptr);
    ASSERT_NE(scene->Snow, nullptr);
    EXPECT_EQ(scene->Fire->Origin, glm::vec3(0.0f));
    EXPECT_EQ(scene->Snow->Origin, glm::vec3(50.0f, 10.0f, 0.0f));
    EXPECT_FALSE(scene->Fire->CullingOff);
    EXPECT_TRUE(scene->Snow->CullingOff);
    EXPECT_EQ(scene->Fire->ParticleShader, scene->Snow->ParticleShader) << "one program for both";
    for (const auto& [system, file] : {std::pair{static_cast<ParticleSystem*>(scene->Fire.get()), "fire.png"},
                                       std::pair{static_cast<ParticleSystem*>(scene->Snow.get()), "snowflake.png"}}) {
        auto texture = std::dynamic_pointer_cast<Texture2D>(system->ParticleTexture);
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_EQ(texture->Path, std::string("Resources/Textures/") + file);
        EXPECT_EQ(system->Particles.size(), 4000u);
    }

    for (int frame = 0; frame < 2; ++frame) RunFrame();
    EXPECT_NE(scene->Fire->Positions[0], glm::vec3(0.0f)) << "moving";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "on again after the snow";
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_TRUE(scene->Lights->Shaders.empty()) << "no lit shader in this scene";

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
