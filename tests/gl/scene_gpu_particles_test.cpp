#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "core/Random.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSplatting.h"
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

// Stepping the particles as the frames between the scene's entry and its
// start view would, without drawing them.
void Settle(SceneA03S03& scene, int frames) {
    scene.Particles->SetTimeStep(MaxParticleStep);
    for (int i = 0; i < frames; ++i) scene.Particles->Simulate();
}

// The particle count rebuilds the system once, with that many particles, and
// the old buffers go; Restart gives the records a fresh system starts with.
TEST_F(SceneSwitch, GpuParticleCountRebuildsOnceAndRestartStartsFromTheFirstRecords) {
    ResetRandom();
    auto scene = EnterScene<SceneA03S03>(3);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Particles->Count, ParticleSystem_GPU::ParticleCount) << "as designed";
    const OwnedGl designed = Owned(*scene);

    ASSERT_TRUE(scene->Controls().Set("Particle count", 128000));
    EXPECT_TRUE(scene->Controls().Rebuilding());
    scene->Update();
    auto rebuilt = scene->Particles;
    EXPECT_EQ(rebuilt->Count, 128000u);
    EXPECT_FALSE(scene->Controls().Rebuilding());
    designed.ExpectReleased();
    scene->Update();
    EXPECT_EQ(scene->Particles, rebuilt) << "not rebuilt again while the count stays";

    // The first records of any count are the first records of the designed count.
    ResetRandom();
    const GpuParticleRecords expected = MakeGpuParticleRecords(glm::vec3(0.0f), 4096);
    Settle(*scene, 30);
    ResetRandom();
    scene->Restart();
    EXPECT_EQ(Records(*scene->Particles->PositionBuffer, 4096), expected.Positions);
    EXPECT_EQ(Records(*scene->Particles->VelocityBuffer, 4096), expected.Velocities);
    EXPECT_EQ(scene->Particles, rebuilt) << "restarted in place";

    const OwnedGl owned = Owned(*scene);
    rebuilt.reset();
    ExpectReleasedWith(scene, owned);
}

// Paused, a frame leaves the particles where they are; the gravity and the
// simulation step reach the compute stage's change per frame.
TEST_F(SceneSwitch, GpuParticlePauseGravityAndStepReachTheSimulation) {
    auto scene = EnterScene<SceneA03S03>(3);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Controls().Set("Particle count", 128000));
    ASSERT_TRUE(scene->Controls().Set("Gravity", 20.0f));
    ASSERT_TRUE(scene->Controls().Set("Simulation step", 0.01f));
    glfwSetTime(0.0);
    scene->SceneRenderer->CurrentTime = -1.0f;  // a one-second frame: stepped by the simulation step
    scene->Update();
    EXPECT_NEAR(scene->Particles->VelocityLifeChange.w, 0.01f, 1e-6f);
    EXPECT_NEAR(scene->Particles->VelocityLifeChange.y, -20.0f * 0.01f, 1e-6f);

    Settle(*scene, 10);
    ASSERT_TRUE(scene->Controls().Set("Pause", true));
    const std::vector<glm::vec4> before = Records(*scene->Particles->PositionBuffer, 4096);
    RunFrame();
    EXPECT_EQ(Records(*scene->Particles->PositionBuffer, 4096), before) << "paused";
    ASSERT_TRUE(scene->Controls().Set("Pause", false));
    RunFrame();
    EXPECT_NE(Records(*scene->Particles->PositionBuffer, 4096), before) << "running again";
    ResetSceneGlobals();
}

// Live GL objects of each kind, counted by name.
struct GlCounts {
    int Buffers = 0, VertexArrays = 0, Programs = 0, Textures = 0;
    bool operator==(const GlCounts&) const = default;
};

GlCounts CountGlObjects() {
    GLuint highest = 0;
    glGenBuffers(1, &highest);
    glDeleteBuffers(1, &highest);
    GlCounts c;
    for (GLuint n = 1; n <= highest + 4096; ++n) {
        c.Buffers += glIsBuffer(n);
        c.VertexArrays += glIsVertexArray(n);
        c.Programs += glIsProgram(n);
        c.Textures += glIsTexture(n);
    }
    return c;
}

// The splatting path's objects live while it is on and go when it is off:
// switching it on and off again leaves as many GL objects as before.
TEST_F(SceneSwitch, ComputeSplattingOwnsItsObjectsAndSwitchingItLeavesNoneBehind) {
    auto scene = EnterScene<SceneA03S03>(3);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->Controls().Set("Particle count", 128000));  // cheaper frames
    RunFrame();
    EXPECT_EQ(scene->Splatting, nullptr) << "off as designed";
    const GlCounts off = CountGlObjects();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(scene->Controls().Set("Compute splatting", true));
        RunFrame();
        ASSERT_NE(scene->Splatting, nullptr);
        const ParticleSplatting& splatting = *scene->Splatting;
        const GLuint sums = splatting.Sums, array = splatting.EmptyArray;
        const GLuint splat = splatting.SplatShader->Program, resolve = splatting.ResolveShader->Program;
        EXPECT_TRUE(glIsBuffer(sums) && glIsVertexArray(array) && glIsProgram(splat) && glIsProgram(resolve));
        EXPECT_EQ(splatting.Width, 1920);
        EXPECT_EQ(splatting.Height, 1080);

        ASSERT_TRUE(scene->Controls().Set("Compute splatting", false));
        RunFrame();
        EXPECT_EQ(scene->Splatting, nullptr);
        EXPECT_FALSE(glIsBuffer(sums) || glIsVertexArray(array) || glIsProgram(splat) || glIsProgram(resolve));
        EXPECT_EQ(CountGlObjects(), off);
    }
    ResetSceneGlobals();
}

struct RgbFrame {
    std::vector<unsigned char> Rgba;
    int Channel(int x, int y, int c) const { return Rgba[4 * (static_cast<size_t>(y) * 1920 + x) + c]; }
};

// Both draw paths over the same particles, held still: the splatted picture
// covers the pixels the sprites cover, in their colour. With
// RENDERDEMO_SPLAT_FRAMES=N, times N frames of each path, alternating, and
// prints the medians; with RENDERDEMO_SAVE_FRAMES=folder, saves both pictures.
TEST_F(SceneSwitch, ComputeSplattingShowsWhatTheSpritesShow) {
    auto scene = EnterScene<SceneA03S03>(3);
    ASSERT_NE(scene, nullptr);
    Settle(*scene, 90);
    ASSERT_TRUE(scene->Controls().Set("Pause", true));
    auto frameWith = [&](bool splatting, double* seconds = nullptr) {
        scene->Controls().Set("Compute splatting", splatting);
        // The same sky behind every frame: it turns with the frame time.
        scene->Sky->Transform->RotationAngle = 0.0f;
        glfwSetTime(10.0);
        scene->SceneRenderer->CurrentTime = 10.0f - MaxParticleStep;
        const auto start = std::chrono::steady_clock::now();
        RunFrame();
        RgbFrame frame{ReadFramePixels()};
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return frame;
    };
    const RgbFrame sprites = frameWith(false), splatted = frameWith(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Sky->Render();  // as the last frame turned it
    const RgbFrame sky{ReadFramePixels()};

    // The fountain's half of the window: pixels each path changed from the sky, and how far the two differ.
    long spriteCovered = 0, splatCovered = 0, both = 0;
    double difference = 0.0;
    for (int y = 540; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) {
            int fromSky[2] = {0, 0}, between = 0;
            for (int c = 0; c < 3; ++c) {
                fromSky[0] += std::abs(sprites.Channel(x, y, c) - sky.Channel(x, y, c));
                fromSky[1] += std::abs(splatted.Channel(x, y, c) - sky.Channel(x, y, c));
                between += std::abs(sprites.Channel(x, y, c) - splatted.Channel(x, y, c));
            }
            spriteCovered += fromSky[0] > 30;
            splatCovered += fromSky[1] > 30;
            both += fromSky[0] > 30 && fromSky[1] > 30;
            difference += between / 3.0;
        }
    difference /= 540.0 * 1920.0;
    std::printf("covered: sprites %ld, splatted %ld, both %ld; mean difference %.2f\n", spriteCovered, splatCovered,
                both, difference);
    EXPECT_GT(spriteCovered, 100000) << "the fountain shows";
    EXPECT_GT(both, spriteCovered * 95 / 100) << "splatted where the sprites are";
    EXPECT_LT(splatCovered, spriteCovered * 105 / 100) << "and nowhere else";
    EXPECT_LT(difference, 3.0) << "in the sprites' colour and coverage";

    if (const char* folder = std::getenv("RENDERDEMO_SAVE_FRAMES")) {
        SaveFramePng((std::filesystem::path(folder) / "sprites.png").string(), sprites.Rgba);
        SaveFramePng((std::filesystem::path(folder) / "splatted.png").string(), splatted.Rgba);
    }
    if (const char* frames = std::getenv("RENDERDEMO_SPLAT_FRAMES")) {
        std::vector<double> times[2];
        for (int i = 0; i < std::atoi(frames); ++i)
            for (int path = 0; path < 2; ++path) frameWith(path == 1, &times[path].emplace_back());
        for (int path = 0; path < 2; ++path) {
            std::sort(times[path].begin(), times[path].end());
            if (!times[path].empty())
                std::printf("%s: median frame %.3f s of %zu (min %.3f, max %.3f)\n",
                            path ? "compute splatting" : "point sprites", times[path][times[path].size() / 2],
                            times[path].size(), times[path].front(), times[path].back());
        }
    }
    ResetSceneGlobals();
}

}  // namespace
