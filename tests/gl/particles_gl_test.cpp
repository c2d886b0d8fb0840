/*
 * Checks two particle systems against a live GL context, by reading their buffers back and by
 * measuring pixels of the frames they draw. The CPU system is stepped with Update, which uploads
 * positions to a vertex buffer, while the GPU system moves its particles in storage buffers with
 * Simulate and draws from the same position buffer. Expected values come from rewinding the shared
 * random generator with ResetRandom and repeating the draws, so the order in which code consumes
 * random numbers matters. The GPU tests share one system, and the fixture writes its starting
 * records back before each test. Pixel arithmetic assumes a 1920 x 1080 RGBA frame whose first row
 * is the bottom one.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <vector>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "TestFrame.h"
#include "app/FrameStats.h"
#include "app/MemoryRelease.h"
#include "core/Camera.h"
#include "core/Random.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/SingleSampleLayer.h"
#include "gpu/Texture.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystem_GPU.h"
#include "particles/SpriteDraw.h"

namespace {

// A white 16 x 16 sprite, opaque unless `alpha` says otherwise, so drawn
// particles show as bright pixels.
std::shared_ptr<Texture> WhiteSprite(unsigned char alpha = 255) {
    // The opacity is part of the file name, so sprites of different opacity don't overwrite each
    // other in the run's folder.
    const std::string path = RunFolder().File("white-sprite-" + std::to_string(alpha) + ".png");
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    // Byte 3 of each four-byte pixel is its alpha; the colour bytes stay 255.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = alpha;
    stbi_write_png(path.c_str(), 16, 16, 4, pixels.data(), 16 * 4);
    return std::make_shared<Texture2D>(path, 0);
}

// The position is set before UpdateMatrices so that the matrices the tests read later, View and
// Projection, belong to the new place.
std::shared_ptr<Camera> CameraAt(const glm::vec3& position) {
    auto camera = std::make_shared<Camera>();
    camera->Transform->Position = position;
    camera->UpdateMatrices();
    return camera;
}

std::shared_ptr<Shader> CpuParticleShader() {
    return std::make_shared<Shader>(
        ShaderCombo::VertexGeometryFragment,
        std::vector<std::string>{"Resources/Shaders/Particle.vs", "Resources/Shaders/Particle.gs",
                                 "Resources/Shaders/Particle.fs"});
}

// Copies `count` elements out of a GL buffer, starting at element `first`, which is counted in
// elements and not bytes: with glm::vec3, first = 5999 starts at byte 71988. The range must lie
// inside the buffer, because GL otherwise raises an error and leaves the result at its initial
// zeros. The target is left with nothing bound, so a caller that needs a binding there must bind
// again.
template <typename T>
std::vector<T> ReadBuffer(GLenum target, GLuint buffer, size_t count, size_t first = 0) {
    std::vector<T> data(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, static_cast<GLintptr>(first * sizeof(T)), static_cast<GLsizeiptr>(count * sizeof(T)),
                       data.data());
    glBindBuffer(target, 0);
    return data;
}

// Brightest channel sum in a square of the frame around (x, y).
int Brightest(const std::vector<unsigned char>& frame, int x, int y, int half) {
    // The square has 2 * half + 1 pixels a side and must lie wholly inside the frame, since the
    // index isn't clamped. A white pixel sums to 765, so a limit of 600 asks for an average of 200
    // a channel.
    int best = 0;
    for (int j = y - half; j <= y + half; ++j)
        for (int i = x - half; i <= x + half; ++i) {
            const size_t at = 4 * (static_cast<size_t>(j) * 1920 + i);
            best = std::max(best, frame[at] + frame[at + 1] + frame[at + 2]);
        }
    return best;
}

// glClear obeys the depth write mask, so the depth part takes effect only while depth writes are
// on. Draws that come before it must therefore have turned them on again.
void ClearFrame() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Records the first two random numbers, rewinds the generator and lets the snowfall consume the
// same ones. The snowfall has to be built before the bonfire, or its first flake would no longer
// get r[0] and r[1]. With r[0] = 0.75 the first flake's x is 0.75 * 40 - 20 + 50 = 60.
TEST(CpuParticleSystem, BuildSpawnsEveryParticleAndUploadsOriginPositions) {
    const glm::vec3 origin(50.0f, 10.0f, 0.0f);
    ResetRandom();
    std::vector<float> r;
    for (int i = 0; i < 2; ++i) r.push_back(RandomUnit());
    ResetRandom();
    auto camera = CameraAt({0.0f, 0.0f, 100.0f});
    PSSnowfall snow(camera, CpuParticleShader(), origin);
    snow.Build();
    PSBonfire fire(camera, CpuParticleShader(), glm::vec3(1.0f, 2.0f, 3.0f));
    fire.Build();

    // The casts give both pointers the base type, which the braced list needs to have one element
    // type.
    for (const ParticleSystem* system : {static_cast<ParticleSystem*>(&snow), static_cast<ParticleSystem*>(&fire)}) {
        ASSERT_EQ(system->Particles.size(), 4000u);
        ASSERT_EQ(system->Positions.size(), 4000u);
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, system->ParticleBuffer->Id);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        // 4000 positions of three 4-byte floats each.
        EXPECT_EQ(size, 48000);
        for (const glm::vec3& p : ReadBuffer<glm::vec3>(GL_ARRAY_BUFFER, system->ParticleBuffer->Id, 4000))
            ASSERT_EQ(p, glm::vec3(0.0f)) << "nothing moved before the first Update";
        for (unsigned i = 0; i < 4000; ++i) ASSERT_EQ(system->Particles[i].Id, i);
    }
    // The spawn point is drawn before the particle's own draws.
    EXPECT_NEAR(snow.Particles[0].Origin.x, r[0] * 40.0f - 20.0f + 50.0f, 1e-4f);
    EXPECT_NEAR(snow.Particles[0].Origin.z, r[1] * 40.0f - 20.0f, 1e-4f);
    EXPECT_NE(snow.Particles[1].Origin, snow.Particles[0].Origin) << "each flake has its own point";
    // The bonfire has a single emitter, so its particles share one origin, unlike the flakes,
    // which are spread over a 40 x 40 square.
    for (const Particle& p : fire.Particles) ASSERT_EQ(p.Origin, glm::vec3(1.0f, 2.0f, 3.0f));
    for (const Particle& p : snow.Particles) ASSERT_EQ(p.MaxLifetime, 10.0f);
}

// One Update must leave three copies of each position in agreement: the particle's own, the
// CPU-side Positions array and the vertex buffer. They are compared exactly, because the values
// are copied and not computed again.
TEST(CpuParticleSystem, UpdateUploadsThePositionsAndSetsTheCameraPosition) {
    auto camera = CameraAt({4.0f, 5.0f, 6.0f});
    auto shader = CpuParticleShader();
    PSBonfire fire(camera, shader, glm::vec3(0.0f));
    fire.Build();
    fire.Update(0.05f);
    const std::vector<glm::vec3> uploaded = ReadBuffer<glm::vec3>(GL_ARRAY_BUFFER, fire.ParticleBuffer->Id, 4000);
    for (unsigned i = 0; i < 4000; ++i) {
        ASSERT_EQ(uploaded[i], fire.Particles[i].Position) << i;
        ASSERT_EQ(fire.Positions[i], fire.Particles[i].Position) << i;
    }
    EXPECT_GT(uploaded[0].y, 0.0f) << "rising";
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(shader->Program)) << "left current";
    glm::vec3 cameraPos(0.0f);
    glGetUniformfv(shader->Program, glGetUniformLocation(shader->Program, "CameraPos"), &cameraPos.x);
    EXPECT_EQ(cameraPos, glm::vec3(4.0f, 5.0f, 6.0f));
    // Update leaves its program current, so the test unbinds it itself; later tests expect program
    // 0 after a draw.
    GlState::UseProgram(0);
}

// Runs the draw with CullingOff both ways, starting each time with culling enabled. A draw that
// switches culling off for its sprites must switch it on again, and one that doesn't must leave it
// on, so the same checks hold for both.
TEST(CpuParticleSystem, DrawShowsSpritesAndRestoresDepthWritesAndCulling) {
    auto camera = CameraAt({0.0f, 0.0f, 60.0f});  // 4000 flame sprites stacked close up cost seconds to blend
    for (bool cullingOff : {false, true}) {
        PSBonfire fire(camera, CpuParticleShader(), glm::vec3(0.0f));
        fire.ParticleTexture = WhiteSprite();
        fire.CullingOff = cullingOff;
        fire.Build();
        ClearFrame();
        glEnable(GL_CULL_FACE);
        fire.Draw();  // before any Update: every particle at the origin
        const std::vector<unsigned char> frame = ReadFramePixels();
        EXPECT_GT(Brightest(frame, 960, 540, 2), 600) << "sprites at the origin, frame centre";
        // This square is centred 360 pixels above the middle of the frame.
        EXPECT_EQ(Brightest(frame, 960, 900, 20), 0) << "nothing far from the origin";

        GLboolean depthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(depthMask, GL_TRUE) << cullingOff;
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << cullingOff;
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << cullingOff;
        EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0) << cullingOff;
        EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0) << "the sprite texture is unbound";
        EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), 0);
    }
}

// Window pixel (x right, y up) where `point` appears to `camera`.
glm::ivec2 PixelOf(const Camera& camera, const glm::vec3& point) {
    // Dividing by w brings the point to the range -1 to 1, which is then mapped to 0 to 1 and
    // scaled to the window. A point on the camera's axis gives 0, then 0.5, then pixel (960, 540).
    // The point must be in front of the camera and inside the view for the result to index a
    // frame.
    const glm::vec4 clip = camera.Projection * camera.View * glm::vec4(point, 1.0f);
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 1920),
            static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * 1080)};
}

// Fire sprites take their colour, opacity and size from their height above
// the emitter; sprites of a system that is not a flame stay white and alike.
TEST(CpuParticleSystem, FireReddensFadesAndShrinksWithHeightWhileSnowStaysWhite) {
    // Draws three stacks of sprites at chosen heights and compares colour, contrast against grey
    // and width between them. The second pass sets FlameHeight to 0, which turns the height
    // effects off, so the same layout must then look white and equally wide at each height.
    auto camera = CameraAt({0.0f, 4.0f, 40.0f});
    const glm::vec3 emitter(0.0f, 0.0f, 0.0f);
    for (bool flame : {true, false}) {
        PSBonfire fire(camera, CpuParticleShader(), emitter);
        fire.ParticleTexture = WhiteSprite();
        fire.Build();
        if (!flame) fire.FlameHeight = 0.0f;
        // Stacks of 200 particles at the base and at 0.4 and 0.8 of the
        // flame's height, side by side; the others behind the camera.
        const std::array<float, 3> heights{0.0f, 0.4f, 0.8f};
        // Starts with the whole array at z = 1000, behind the camera at z = 40; the loop below
        // then moves particles 0 to 599 into view. Spots 0, 1 and 2 land at x = -12, 0 and 12.
        std::vector<glm::vec3> positions(4000, glm::vec3(0.0f, 0.0f, 1000.0f));
        for (size_t spot = 0; spot < heights.size(); ++spot)
            for (size_t i = 0; i < 200; ++i)
                positions[spot * 200 + i] = emitter + glm::vec3(12.0f * (static_cast<float>(spot) - 1.0f),
                                                                heights[spot] * BonfireFlameHeight, 0.0f);
        // The positions go straight into the vertex buffer that Draw reads. Calling Update here
        // instead would move the particles and upload its own positions over these.
        glBindBuffer(GL_ARRAY_BUFFER, fire.ParticleBuffer->Id);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)),
                        positions.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        fire.ParticleShader->Use();  // what Update sets: sprites turn to face the camera
        fire.ParticleShader->SetVec3("CameraPos", camera->Transform->Position);

        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);  // a grey to see through
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Puts the black clear colour back, since GL keeps this setting for whatever clears next.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        fire.Draw();
        const std::vector<unsigned char> frame = ReadFramePixels();

        struct Seen {
            glm::vec3 colour;  // at the stack's centre
            int width;         // pixels differing from the grey along its row
        };
        std::vector<Seen> seen;
        for (size_t spot = 0; spot < heights.size(); ++spot) {
            // Particle spot * 200 is the first of its stack, and the others of the stack share its
            // position.
            const glm::ivec2 centre = PixelOf(*camera, positions[spot * 200]);
            const size_t at = 4 * (static_cast<size_t>(centre.y) * 1920 + centre.x);
            Seen s{{frame[at], frame[at + 1], frame[at + 2]}, 0};
            for (int x = centre.x - 250; x <= centre.x + 250; ++x) {
                const size_t p = 4 * (static_cast<size_t>(centre.y) * 1920 + x);
                // Adds 1 when the three channels together are more than 30 away from the grey. A
                // pixel of (140, 135, 120) differs by 12 + 7 + 8 = 27 and doesn't count, so
                // rounding of the 0.5 clear colour and the faintest sprite edges stay out of the
                // width.
                s.width += std::abs(frame[p] - 128) + std::abs(frame[p + 1] - 128) + std::abs(frame[p + 2] - 128) > 30;
            }
            seen.push_back(s);
        }
        // These references are taken after the loop because push_back can move the vector's
        // elements.
        const Seen &base = seen[0], &middle = seen[1], &top = seen[2];
        const float grey = 128.0f;
        // Distance from the background in colour space: 0 for a sprite that can't be seen, about
        // 220 for pure white. It falls with opacity whatever the sprite's hue.
        auto contrast = [&](const Seen& s) { return glm::length(s.colour - glm::vec3(grey)); };
        if (flame) {
            EXPECT_GT(base.colour.r, 240.0f);
            EXPECT_GT(base.colour.g, 0.85f * base.colour.r) << "yellow-white at the base";
            EXPECT_GT(base.colour.b, 0.6f * base.colour.r);
            EXPECT_GT(middle.colour.r, 200.0f);
            EXPECT_LT(middle.colour.g, 0.45f * middle.colour.r) << "red above";
            EXPECT_LT(contrast(top), contrast(middle) / 2.0f) << "transparent near the top";
            EXPECT_GT(base.width, 2 * middle.width) << "smaller as they rise";
            EXPECT_GT(middle.width, top.width);
        } else {
            for (const Seen& s : seen) {
                EXPECT_GT(std::min({s.colour.r, s.colour.g, s.colour.b}), 240.0f) << "white";
                EXPECT_NEAR(s.width, base.width, base.width / 10.0f) << "one size at every height";
            }
        }
    }
}

// Compares floats exactly on purpose: the same random draws through the same arithmetic repeat bit
// for bit, and a particle that Resize keeps must not change at all.
bool SameParticle(const Particle& a, const Particle& b) {
    return a.Id == b.Id && a.Origin == b.Origin && a.Position == b.Position && a.Velocity == b.Velocity &&
           a.Acceleration == b.Acceleration && a.Lifetime == b.Lifetime && a.MaxLifetime == b.MaxLifetime;
}

// Restart makes the particles Build made from the same random state, at any
// count; Resize keeps the first particles as they are, spawns the new ones
// after them at their emitter and grows the buffer to hold them.
TEST(CpuParticleSystem, RestartRepeatsBuildAndResizeKeepsTheFirstParticles) {
    // Restart must consume random numbers just as Build does, so the generator is rewound before
    // each of them. The later part grows the system from 4000 to 6000 particles and then shrinks
    // it to 1000, checking the particles, the count and, after growing, the size of the GL buffer.
    auto camera = CameraAt({0.0f, 0.0f, 100.0f});
    ResetRandom();
    PSSnowfall snow(camera, CpuParticleShader(), glm::vec3(50.0f, 10.0f, 0.0f));
    snow.Build();
    const std::vector<Particle> built = snow.Particles;
    // Twenty steps of 0.05 make one second, so the particles have left their built state and
    // Restart has something to undo.
    for (int frame = 0; frame < 20; ++frame) snow.Update(0.05f);

    ResetRandom();
    snow.Restart(4000);
    ASSERT_EQ(snow.Particles.size(), 4000u);
    for (size_t i = 0; i < built.size(); ++i) ASSERT_TRUE(SameParticle(snow.Particles[i], built[i])) << i;
    for (const glm::vec3& p : ReadBuffer<glm::vec3>(GL_ARRAY_BUFFER, snow.ParticleBuffer->Id, 4000))
        ASSERT_EQ(p, glm::vec3(0.0f)) << "uploaded as Build uploads them";

    snow.Update(0.05f);
    // Copied after a further Update, so Resize is tested on particles in motion and not on fresh
    // ones, which a full respawn could resemble.
    const std::vector<Particle> moved = snow.Particles;
    snow.Resize(6000);
    ASSERT_EQ(snow.Particles.size(), 6000u);
    ASSERT_EQ(snow.Positions.size(), 6000u);
    EXPECT_EQ(snow.ParticleCount, 6000u);
    for (size_t i = 0; i < moved.size(); ++i) ASSERT_TRUE(SameParticle(snow.Particles[i], moved[i])) << i;
    for (unsigned i = 4000; i < 6000; ++i) {
        ASSERT_EQ(snow.Particles[i].Id, i);
        ASSERT_EQ(snow.Particles[i].Position.y, 10.0f) << "new flakes start at the top";
    }
    GLint size = 0;
    // Queries the buffer by its id, without binding it. The id is read from ParticleBuffer after
    // the Resize, so the check also holds if growing replaced the buffer.
    glGetNamedBufferParameteriv(snow.ParticleBuffer->Id, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 6000 * 12);
    snow.Update(0.05f);
    // Reads only the last position, element 5999, which lies beyond the 48000 bytes the buffer had
    // before it grew.
    EXPECT_EQ(ReadBuffer<glm::vec3>(GL_ARRAY_BUFFER, snow.ParticleBuffer->Id, 1, 5999)[0],
              snow.Particles[5999].Position)
        << "the grown buffer takes every position";

    snow.Resize(1000);
    ASSERT_EQ(snow.Particles.size(), 1000u);
    EXPECT_EQ(snow.ParticleCount, 1000u);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(snow.Particles[i].Id, i);
}

// Gravity scales each particle's own acceleration for the step.
TEST(CpuParticleSystem, GravityScalesTheAccelerationOfEveryParticle) {
    // Predicts each new velocity as the old one plus acceleration * gravity * 0.02. At gravity 5
    // that adds a tenth of the acceleration, at 0 the velocity must stay as it was, and at -1 the
    // acceleration works backwards.
    auto camera = CameraAt({0.0f, 0.0f, 100.0f});
    for (float gravity : {0.0f, 1.0f, 5.0f, -1.0f}) {
        PSBonfire fire(camera, CpuParticleShader(), glm::vec3(0.0f));
        fire.Build();
        fire.Gravity = gravity;
        const std::vector<Particle> before = fire.Particles;
        fire.Update(0.02f);
        int checked = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            // A particle with no more life than the step gets a new velocity when it respawns, so
            // the prediction doesn't apply to it.
            if (before[i].Lifetime <= 0.02f) continue;  // respawned
            const glm::vec3 expected = before[i].Velocity + before[i].Acceleration * (gravity * 0.02f);
            ASSERT_LT(glm::length(fire.Particles[i].Velocity - expected), 1e-5f) << i << " at " << gravity;
            ++checked;
        }
        // Guards against a loop that skips nearly everything and so passes without testing
        // anything.
        EXPECT_GT(checked, 3000) << gravity;
        // Unbinds the program before the system and its shader go out of scope, since GL keeps a
        // deleted program alive for as long as it is current.
        GlState::UseProgram(0);
    }
}

// One GPU system for the whole suite: building 1,280,000 particles is slow on a software rasteriser.
class GpuParticles : public ::testing::Test {
protected:
    // Builds the shared system once, then rewinds the generator and makes the same records again
    // on the CPU. `initial` matches the buffers only while both calls use the same origin and
    // particle count and nothing draws a random number between a reset and its use.
    static void SetUpTestSuite() {
        camera = CameraAt({0.0f, 0.0f, 20.0f});
        ResetRandom();
        system = std::make_unique<ParticleSystem_GPU>(
            camera,
            std::make_shared<Shader>(
                ShaderCombo::VertexGeometryFragment,
                std::vector<std::string>{"Resources/Shaders/ParticleGPU.vs", "Resources/Shaders/Particle.gs",
                                         "Resources/Shaders/ParticleGPU.fs"}),
            std::make_shared<Shader>(ShaderCombo::Compute, std::vector<std::string>{"Resources/Shaders/Particle.cs"}),
            glm::vec3(1.0f, 2.0f, 3.0f));
        system->ParticleTexture = WhiteSprite();
        ResetRandom();
        initial = MakeGpuParticleRecords(glm::vec3(1.0f, 2.0f, 3.0f), ParticleSystem_GPU::ParticleCount);
    }
    // Static members would otherwise live until the program exits, while GL objects have to be
    // deleted with their context still current.
    static void TearDownTestSuite() {
        initial = {};
        system.reset();
        camera.reset();
    }

    // Puts the initial records back into the live buffers.
    void SetUp() override {
        // Restores positions, velocities and the zero time step, but not the initial velocity
        // buffer or ParticleTexture. A test that changes either of those must put it back itself,
        // or the tests after it see the change.
        const auto bytes = static_cast<GLsizeiptr>(ParticleSystem_GPU::ParticleCount * sizeof(glm::vec4));
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, system->PositionBuffer->Id);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, initial.Positions.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, system->VelocityBuffer->Id);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, bytes, initial.Velocities.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        system->VelocityLifeChange = glm::vec4(0.0f);
    }

    std::vector<glm::vec4> Read(const VertexBuffer& buffer) const {
        return ReadBuffer<glm::vec4>(GL_SHADER_STORAGE_BUFFER, buffer.Id, ParticleSystem_GPU::ParticleCount);
    }

    // `count` live particles scattered in front of the camera, the rest behind it.
    static void ScatterLiveParticles(size_t count) {
        // The fourth component is the remaining life. The spare particles are alive with 5 seconds
        // left and are kept out of the picture only by z = 1000, behind the camera at z = 20.
        std::vector<glm::vec4> records(ParticleSystem_GPU::ParticleCount, glm::vec4(0.0f, 0.0f, 1000.0f, 5.0f));
        // Rewinding here gives each call the same scatter, so frames from different tests or runs
        // show the same layout: x within 8 of the centre, y within 4.5 and z from -6 to 0.
        ResetRandom();
        for (size_t i = 0; i < count; ++i)
            records[i] = glm::vec4(RandomUnit() * 16.0f - 8.0f, RandomUnit() * 9.0f - 4.5f, RandomUnit() * -6.0f, 5.0f);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, system->PositionBuffer->Id);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(records.size() * sizeof(glm::vec4)),
                        records.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    }

    // The system's texture, program and uniforms in place, as its Draw sets them.
    static void PrepareSpriteDraw() {
        // Needed by tests that call DrawParticleSprites directly and so bypass the system's Draw.
        // It leaves the program current, and the caller has to unbind it.
        system->ParticleTexture->Bind(0);
        system->RenderShader->Use();
        system->RenderShader->SetMat4("PV", camera->Projection * camera->View);
        system->RenderShader->SetVec3("CameraPos", camera->Transform->Position);
    }

    static void ExpectUnbound() {
        EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(GlInteger(GL_SHADER_STORAGE_BUFFER_BINDING), 0);
        EXPECT_EQ(GlInteger(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), 0);
    }

    static inline std::shared_ptr<Camera> camera;
    static inline std::unique_ptr<ParticleSystem_GPU> system;
    static inline GpuParticleRecords initial;  // what the system was built from (the same draws)
};

TEST_F(GpuParticles, BuffersHoldTheInitialRecordsAndFeedAttributeZero) {
    ResetRandom();
    // Asks for only 1000 records, which works because the records are drawn one particle after
    // another: a shorter run equals the start of the full one.
    const GpuParticleRecords expected = MakeGpuParticleRecords(glm::vec3(1.0f, 2.0f, 3.0f), 1000);
    for (const VertexBuffer* buffer :
         {system->PositionBuffer.get(), system->VelocityBuffer.get(), system->InitialVelocityBuffer.get()}) {
        GLint size = 0, usage = 0;
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer->Id);
        glGetBufferParameteriv(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_USAGE, &usage);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        // 1,280,000 particles of 16 bytes each.
        EXPECT_EQ(size, 20480000);
        // Only the initial velocities are never rewritten by a step, so theirs is the one buffer
        // with the static hint.
        EXPECT_EQ(usage, buffer == system->InitialVelocityBuffer.get() ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    }
    EXPECT_EQ(ReadBuffer<glm::vec4>(GL_SHADER_STORAGE_BUFFER, system->PositionBuffer->Id, 1000), expected.Positions);
    EXPECT_EQ(ReadBuffer<glm::vec4>(GL_SHADER_STORAGE_BUFFER, system->InitialVelocityBuffer->Id, 1000),
              expected.Velocities);

    // Attribute settings belong to the vertex array, so it has to be bound for the queries to see
    // them.
    glBindVertexArray(system->VertexArrayObject.Id);
    GLint source = 0, components = 0, stride = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &source);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glBindVertexArray(0);
    EXPECT_EQ(source, static_cast<GLint>(system->PositionBuffer->Id)) << "the draw reads the compute output";
    EXPECT_EQ(components, 4);
    EXPECT_EQ(stride, 16);
}

TEST_F(GpuParticles, SimulateAdvancesAgesAndRespawnsEveryParticle) {
    // The rule, from the initial records: spend dt of life; with none left,
    // start again at the emitter with the initial velocity and its life;
    // otherwise gravity on the velocity, then the velocity on the position.
    auto check = [&](float dt, const char* step) {
        // Works out on the CPU what one step from `initial` should give and compares it with the
        // buffers. It is valid only after exactly one Simulate from the restored records. It
        // returns the number of particles that should have respawned, for the callers to bound.
        const std::vector<glm::vec4> positions = Read(*system->PositionBuffer);
        const std::vector<glm::vec4> velocities = Read(*system->VelocityBuffer);
        size_t respawned = 0, wrong = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            const glm::vec4 p0 = initial.Positions[i], v0 = initial.Velocities[i];
            glm::vec4 p, v;
            // With dt = 0.5, a particle with 0.4 left restarts with the full life kept in v0.w,
            // while one with 2.0 left goes on with 1.5. Exactly 0 left counts as dead.
            if (p0.w - dt <= 0.0f) {
                ++respawned;
                v = v0;
                p = glm::vec4(1.0f, 2.0f, 3.0f, v0.w);
            } else {
                // The velocity changes first and the new velocity then moves the particle.
                // Swapping these two lines would shift the expected position by gravity * dt * dt.
                v = glm::vec4(glm::vec3(v0) + system->Gravity * dt, v0.w);
                p = glm::vec4(glm::vec3(p0) + glm::vec3(v) * dt, p0.w - dt);
            }
            bool same = true;
            for (int k = 0; k < 4; ++k)
                same = same && std::abs(positions[i][k] - p[k]) < 1e-4f && std::abs(velocities[i][k] - v[k]) < 1e-4f;
            // `wrong` rises for each mismatch, but only the first one is described, so a broken
            // shader doesn't print over a million messages.
            if (!same && wrong++ == 0)
                ADD_FAILURE() << step << ": particle " << i << " at (" << positions[i].x << ", " << positions[i].y
                              << ", " << positions[i].z << ", " << positions[i].w << "), expected (" << p.x << ", "
                              << p.y << ", " << p.z << ", " << p.w << ")";
        }
        EXPECT_EQ(wrong, 0u) << step;
        return respawned;
    };

    // SetUp left VelocityLifeChange at zero, so this step takes no life and moves nothing; only
    // particles whose life already is 0 or less restart.
    system->Simulate();  // no time step yet
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_LT(check(0.0f, "zero step"), ParticleSystem_GPU::ParticleCount / 1000)
        << "only those born without life restart";

    // Writes the records back, because the check compares with the initial state and the zero step
    // may have restarted a few particles.
    SetUp();
    // Assigned directly because SetTimeStep would cap the step at MaxParticleStep.
    system->VelocityLifeChange = VelocityLifeChangeFor(system->Gravity, 0.5f);  // longer than a frame's step
    system->Simulate();
    const size_t respawned = check(0.5f, "half a second");
    EXPECT_GT(respawned, 0u);
    // Lives run from 0 to 10 seconds, so 0.5 / 10 = 5%, or about 64,000 particles, should restart;
    // the limit is twice that.
    EXPECT_LT(respawned, ParticleSystem_GPU::ParticleCount / 10) << "about 5% had less than half a second left";
}

// Frames of five seconds advance the fountain by one short step each: it
// rises above the emitter instead of restarting there or falling far below.
TEST_F(GpuParticles, FountainRisesAboveTheEmitterAtFiveSecondFrames) {
    // SetTimeStep must cut the 5 seconds down to MaxParticleStep, which the next line checks
    // before any step is taken.
    system->SetTimeStep(5.0f);
    EXPECT_EQ(system->VelocityLifeChange, VelocityLifeChangeFor(system->Gravity, MaxParticleStep));
    const int frames = 10;
    for (int frame = 0; frame < frames; ++frame) system->Simulate();

    // Launched at 30-50 units/s, a particle that has not restarted is at
    // least 30 t - 4.9 t^2 above the emitter after t seconds of steps.
    const float t = frames * MaxParticleStep;
    // The slowest launch gives the lower bound. For t = 0.5, for example, it would be 15 - 1.225 =
    // 13.775 units.
    const float lowestRise = 30.0f * t - 4.9f * t * t;
    const float emitterY = system->EmitterOrigin.y;
    size_t risen = 0, atEmitter = 0, below = 0;
    for (const glm::vec4& p : Read(*system->PositionBuffer)) {
        risen += p.y >= emitterY + lowestRise - 1e-3f;
        // Exact equality works because a restart writes the emitter's position itself. A particle
        // that restarted in an earlier step has already moved on and may be in none of the three
        // counts, so they needn't add up to the total.
        atEmitter += p.y == emitterY;
        below += p.y < emitterY;
    }
    const size_t count = ParticleSystem_GPU::ParticleCount;
    EXPECT_GT(risen, count * 95 / 100) << "all but those whose life ran out within " << t << " s";
    EXPECT_LT(atEmitter, count * 5 / 100) << "restarted: life under " << t << " s of 0-10";
    EXPECT_EQ(below, 0u);
}

// Draws the same 64 particles first dead, with life -1, and then alive, with life 5. They sit at
// the world origin, which the camera on the z axis sees at pixel (960, 540), so one small square
// decides both cases.
TEST_F(GpuParticles, DrawShowsLiveParticlesOnlyAndRestoresState) {
    // Everything behind the camera except the first 64 particles, at the emitter.
    std::vector<glm::vec4> records(ParticleSystem_GPU::ParticleCount, glm::vec4(0.0f, 0.0f, 1000.0f, 5.0f));
    for (float life : {-1.0f, 5.0f}) {
        for (size_t i = 0; i < 64; ++i) records[i] = glm::vec4(0.0f, 0.0f, 0.0f, life);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, system->PositionBuffer->Id);
        glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(records.size() * sizeof(glm::vec4)),
                        records.data());
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        ClearFrame();
        system->Draw();
        ExpectUnbound();
        GLboolean depthMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(depthMask, GL_TRUE);
        const int centre = Brightest(ReadFramePixels(), 960, 540, 3);
        if (life > 0.0f)
            EXPECT_GT(centre, 300) << "live particles are drawn";
        else
            EXPECT_EQ(centre, 0) << "dead particles are hidden";
    }
}

// Sprites are drawn in batches; each sprite's size and tilt come from its
// index in the whole array, so the picture is the same however it is batched.
TEST_F(GpuParticles, BatchedDrawShowsTheSamePictureAsOneDraw) {
    // Draws the same scatter once whole and then in batches, and requires the frames to be equal
    // byte for byte. A sprite index that restarted at 0 in each batch would change sizes and tilts
    // and show up as differing bytes.
    ScatterLiveParticles(20000);
    auto frameDrawnInBatchesOf = [&](unsigned batch) {
        ClearFrame();
        PrepareSpriteDraw();
        DrawParticleSprites(system->VertexArrayObject, 20000, nullptr, batch);
        GlState::UseProgram(0);
        return ReadFramePixels();
    };
    const std::vector<unsigned char> oneDraw = frameDrawnInBatchesOf(20000);
    size_t lit = 0;
    for (size_t i = 0; i < oneDraw.size(); i += 4) lit += oneDraw[i] > 0;
    ASSERT_GT(lit, 20000u) << "the sprites cover the frame";
    // None of these sizes divides 20000, so each run ends in a short batch: 1 sprite left over for
    // 7, 3616 for 4096 and 6002 for 6999.
    for (unsigned batch : {7u, 4096u, 6999u}) {
        const std::vector<unsigned char> batched = frameDrawnInBatchesOf(batch);
        size_t differing = 0;
        for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != oneDraw[i];
        EXPECT_EQ(differing, 0u) << "batches of " << batch;
    }
    EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), 0);
}

// In a 4x multisampled frame, the window's kind, the sprites are blended
// once per pixel through a single-sample layer: the picture is the one drawn
// straight in at one sample per pixel, to the rounding of 8-bit channels.
// Half-transparent sprites, so the order of overlapping ones shows.
TEST_F(GpuParticles, MultisampledFrameShowsWhatDrawingStraightInShows) {
    ScatterLiveParticles(20000);
    // Kept so that the shared system gets its opaque sprite back at the end; SetUp doesn't restore
    // the texture.
    const std::shared_ptr<Texture> opaque = system->ParticleTexture;
    system->ParticleTexture = WhiteSprite(100);
    TestFrame frame(4, GL_DEPTH24_STENCIL8);
    SingleSampleLayer layer;
    auto draw = [&](SingleSampleLayer* through) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame.Id);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);  // the sprites' coverage shows against a colour, not black
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With multisampling off, a sprite covers either all samples of a pixel or none, decided
        // at the pixel's centre. That makes the straight draw a one-sample reference inside the 4x
        // frame. It is switched on again below for the draw that follows.
        if (!through) glDisable(GL_MULTISAMPLE);
        PrepareSpriteDraw();
        // The return value tells whether the sprites went through a layer, so a silent fall back
        // to drawing straight in would fail here and not pass as a perfect match.
        EXPECT_EQ(DrawParticleSprites(system->VertexArrayObject, 20000, through), through != nullptr);
        glEnable(GL_MULTISAMPLE);
        GlState::UseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return frame.Pixels();
    };
    const std::vector<unsigned char> straight = draw(nullptr), layered = draw(&layer);
    size_t lit = 0;
    // The red channel of the background is 0.2 * 255 = 51, so 70 leaves a margin before a pixel
    // counts as covered.
    for (size_t i = 0; i < straight.size(); i += 4) lit += straight[i] > 70;  // 51 where no sprite is
    ASSERT_GT(lit, 20000u) << "the sprites cover the frame";
    const FrameDifference difference = CompareFrames(straight, layered);
    EXPECT_LE(difference.Largest, 3) << difference.Differing << " channels differ";
    system->ParticleTexture = opaque;
}

// The three 20 MB particle buffers go with the system: nothing the driver
// keeps from the last dispatch holds them once the system is destroyed.
TEST(GpuParticleSystemLifetime, DestroyedSystemGivesItsBuffersBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory in quarantine";
#endif
    auto build = [] {
        return std::make_unique<ParticleSystem_GPU>(
            CameraAt({0.0f, 0.0f, 20.0f}),
            std::make_shared<Shader>(
                ShaderCombo::VertexGeometryFragment,
                std::vector<std::string>{"Resources/Shaders/ParticleGPU.vs", "Resources/Shaders/Particle.gs",
                                         "Resources/Shaders/ParticleGPU.fs"}),
            std::make_shared<Shader>(ShaderCombo::Compute, std::vector<std::string>{"Resources/Shaders/Particle.cs"}),
            glm::vec3(0.0f));
    };
    // glFinish waits for queued work that may still use the buffers, and freed memory is handed
    // back before the reading, so that the number reflects what is still held. The result is
    // converted from KB to MB.
    auto residentMb = [] {
        glFinish();
        ReturnFreedMemory();
        return static_cast<double>(ReadMemoryStatus().ResidentKb) / 1024.0;
    };
    // Simulate and Draw both run first, so the driver has used the buffers in a dispatch and in a
    // draw before the system is destroyed.
    auto system = build();
    system->Simulate();
    system->Draw();
    const double alive = residentMb();
    system.reset();
    // The driver lets go of the last vertex buffer at the next draw of other
    // state, as the next scene's first frame makes.
    auto other = CpuParticleShader();
    other->Use();
    // A vertex array without attributes is enough here: the draw only has to replace the previous
    // draw's state, and what it shows isn't checked.
    VertexArray empty;
    glBindVertexArray(empty.Id);
    glDrawArrays(GL_POINTS, 0, 1);
    glBindVertexArray(0);
    GlState::UseProgram(0);
    const double after = residentMb();
    // Three buffers of 20,480,000 bytes are about 58.6 MB, so a drop of 45 leaves some 13 MB for
    // other allocations, yet can't be reached if even one of the buffers stays.
    EXPECT_LT(after, alive - 45.0) << "resident memory (MB) with the system and after it went; "
                                      "its three 20 MB buffers are given back";
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    // The numbered storage bindings are separate from the general one and could keep a buffer in
    // use by themselves. Starting `bound` at -1 keeps a query that writes nothing from passing as
    // 0.
    for (GLuint binding = 0; binding < 3; ++binding) {
        GLint bound = -1;
        glGetIntegeri_v(GL_SHADER_STORAGE_BUFFER_BINDING, binding, &bound);
        EXPECT_EQ(bound, 0) << "binding " << binding;
    }
}

}  // namespace
