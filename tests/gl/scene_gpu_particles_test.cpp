#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <vector>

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

// The first `count` records of a storage buffer, read back from the GPU.
std::vector<glm::vec4> Records(const VertexBuffer& buffer, size_t count) {
    std::vector<glm::vec4> records(count);
    glGetNamedBufferSubData(buffer.Id, 0, static_cast<GLsizeiptr>(count * sizeof(glm::vec4)), records.data());
    return records;
}

bool Near(const glm::vec3& a, const glm::vec3& b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 1e-4f * (1.0f + std::abs(b[c]))) return false;
    return true;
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

    // What one frame does to the first particles: a living one spends the
    // frame's step of its life, falls faster by gravity times the step and
    // moves by its new velocity times the step; one whose life runs out
    // starts again at the emitter with its initial velocity and life.
    constexpr size_t Sample = 4096;
    const ParticleSystem_GPU& particles = *scene->Particles;
    const std::vector<glm::vec4> positions = Records(*particles.PositionBuffer, Sample);
    const std::vector<glm::vec4> velocities = Records(*particles.VelocityBuffer, Sample);
    const std::vector<glm::vec4> initial = Records(*particles.InitialVelocityBuffer, Sample);
    RunFrame();
    const std::vector<glm::vec4> movedPositions = Records(*particles.PositionBuffer, Sample);
    const std::vector<glm::vec4> movedVelocities = Records(*particles.VelocityBuffer, Sample);
    const float step = scene->Particles->VelocityLifeChange.w;
    EXPECT_GT(step, 0.0f);
    EXPECT_LE(step, MaxParticleStep);
    size_t moved = 0, restarted = 0, wrong = 0;
    std::ostringstream first;
    for (size_t i = 0; i < Sample; ++i) {
        const glm::vec4 &before = positions[i], &after = movedPositions[i];
        bool right = false;
        if (before.w - step > 0.0f) {
            const glm::vec3 velocity = glm::vec3(velocities[i]) + glm::vec3(0.0f, -9.8f * step, 0.0f);
            right = std::abs(after.w - (before.w - step)) < 1e-4f && Near(glm::vec3(movedVelocities[i]), velocity) &&
                    Near(glm::vec3(after), glm::vec3(before) + velocity * step);
            moved += right;
        } else {
            right = glm::vec3(after) == particles.EmitterOrigin && after.w == initial[i].w &&
                    movedVelocities[i] == initial[i];
            restarted += right;
        }
        if (!right && wrong++ == 0)
            first << "particle " << i << ": life " << before.w << " -> " << after.w << ", height " << before.y << " -> "
                  << after.y << ", rise speed " << velocities[i].y << " -> " << movedVelocities[i].y;
    }
    EXPECT_EQ(wrong, 0u) << "first: " << first.str() << " (step " << step << ")";
    EXPECT_GT(moved, Sample * 9 / 10);
    EXPECT_GT(restarted, 0u) << "some of the first particles start with no life left";
    ExpectBackOnTheWindow("after the particles");
    EXPECT_TRUE(scene->Lights->Shaders.empty());

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
