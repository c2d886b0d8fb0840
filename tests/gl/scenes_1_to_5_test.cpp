/*
 * Builds five scenes, checks what their set-up puts in place, runs frames and reads the results
 * back from GL uniforms, textures and state. The terrain scenes are built by BuildScene once per
 * suite and made current again before each test, while the two particle scenes are entered with
 * ChangeScene and driven by RunFrame. Release checks keep one order: OwnedGl copies the GL names
 * while the scene lives, every pointer to the scene is dropped, then the names are tested. The
 * terrain scenes are also built with no height file, which leaves out some of their parts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "GlTestEnvironment.h"
#include "app/App.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystem_GPU.h"
#include "scenes/SceneA02S03.h"
#include "scenes/SceneA03S01.h"
#include "scenes/SceneA03S02.h"
#include "scenes/SceneA03S03.h"
#include "scenes/SceneA03S04.h"
#include "terrain/HeightMap.h"

// What these scenes show on screen is checked in scene_promises_test.cpp.

namespace {

// BuildScene compares against this path to decide whether a load error is expected, so no file may
// exist there.
const std::string MissingTerrain = "/tmp/renderdemo-test-no-such-terrain.raw";

// A flat 512 x 512 height file: every sample 100, world height 0 before the scenes move it.
std::string FlatTerrain() {
    // The file is written anew on each call, so a test never depends on one left by an earlier
    // run. It holds one byte per sample, 262144 in all.
    const std::string path = "/tmp/renderdemo-test-flat-terrain.raw";
    std::vector<unsigned char> samples(512 * 512, 100);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(samples.data(), 1, samples.size(), file);
    std::fclose(file);
    return path;
}

// Builds a scene the way the switcher does (current, then Init), with the
// terrain read from `terrainFile`. The controller flies the current scene's camera.
template <typename T>
std::shared_ptr<T> BuildScene(const std::string& terrainFile) {
    auto scene = std::make_shared<T>();
    // The file name has to be in place before Init, which loads the terrain.
    scene->TerrainFile = terrainFile;
    CurrentScene = scene;
    // Standard output is captured around Init so that the load error can be checked. Each capture
    // must be ended by GetCapturedStdout before the next one starts; with a terrain that loads,
    // the text is dropped.
    testing::internal::CaptureStdout();
    scene->Init();
    const std::string output = testing::internal::GetCapturedStdout();
    if (terrainFile == MissingTerrain) {
        EXPECT_NE(output.find("ERROR: Height map failed to load: " + MissingTerrain), std::string::npos) << output;
    }
    return scene;
}

GLint Integer(GLenum name) {
    // There is room for one value only, so this must not be asked for a state that returns
    // several, such as the viewport.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void ExpectBackOnTheWindow(const std::string& what) {
    // Name 0 is the window's own framebuffer, and program 0 means that none is in use. A pass that
    // left its target bound would send later drawing there.
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0) << what;
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0) << what;
}

std::vector<float> DepthTexels(GLuint texture) {
    // glGetTexImage writes the whole level, so the texture must be no larger than 1920 x 1080 or
    // the copy would run past the vector. The texture binding is left at 0 afterwards.
    std::vector<float> depths(1920 * 1080);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return depths;
}

// GL objects a scene's targets and particle systems own; all gone once the scene is released.
struct OwnedGl {
    // These are bare names, not owners: holding them keeps nothing alive, and they stay usable
    // after the scene is destroyed.
    std::vector<GLuint> framebuffers, renderbuffers, buffers, vertexArrays;

    // Must run while the scene is alive, as it reads the names through the scene's members. The
    // casts pick the scene's real type; a scene of some other type leaves the lists empty, which
    // ExpectReleased reports.
    explicit OwnedGl(const Scene& scene) {
        if (auto s = dynamic_cast<const SceneA03S01*>(&scene)) framebuffers = {s->Shadows->Id};
        if (auto s = dynamic_cast<const SceneA03S04*>(&scene)) framebuffers = {s->GBuffer->Id};
        if (auto s = dynamic_cast<const SceneA02S03*>(&scene)) {
            framebuffers = {s->ScreenBuffer->Id};
            renderbuffers = {s->ScreenBuffer->AttachedRenderbuffer->Id};
        }
        if (auto s = dynamic_cast<const SceneA03S02*>(&scene)) {
            buffers = {s->Fire->ParticleBuffer->Id, s->Snow->ParticleBuffer->Id};
            vertexArrays = {s->Fire->VertexArrayObject.Id, s->Snow->VertexArrayObject.Id};
        }
        if (auto s = dynamic_cast<const SceneA03S03*>(&scene)) {
            buffers = {s->Particles->PositionBuffer->Id, s->Particles->VelocityBuffer->Id,
                       s->Particles->InitialVelocityBuffer->Id};
            vertexArrays = {s->Particles->VertexArrayObject.Id};
        }
    }
    void ExpectReleased() const {
        // Without this check, a scene type the constructor does not know would pass with nothing
        // tested. Each known type fills at least one of these two lists.
        EXPECT_FALSE(framebuffers.empty() && buffers.empty()) << "nothing collected";
        for (GLuint name : framebuffers) EXPECT_FALSE(glIsFramebuffer(name));
        for (GLuint name : renderbuffers) EXPECT_FALSE(glIsRenderbuffer(name));
        for (GLuint name : buffers) EXPECT_FALSE(glIsBuffer(name));
        for (GLuint name : vertexArrays) EXPECT_FALSE(glIsVertexArray(name));
    }
};

// ---- Scene 1: shadow mapping ----

class ShadowScene : public ::testing::Test {
protected:
    // One scene serves the whole suite, so tests that need an untouched scene build their own.
    static void SetUpTestSuite() { scene = BuildScene<SceneA03S01>(FlatTerrain()); }
    static void TearDownTestSuite() {
        // Both the globals and this static pointer hold the scene. The pointer is dropped here
        // because it would otherwise keep the scene until the program exits.
        ResetSceneGlobals();
        scene.reset();
    }
    // A test may have made another scene current through BuildScene, so the shared one is put back
    // each time.
    void SetUp() override { CurrentScene = scene; }
    static inline std::shared_ptr<SceneA03S01> scene;
};

TEST_F(ShadowScene, BuildsSkyGunAndTerrainAndRegistersTheLitShaders) {
    ASSERT_EQ(scene->Objects.size(), 3u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[1], scene->Gun);
    EXPECT_EQ(scene->Objects[2], scene->Terrain);
    EXPECT_EQ(scene->Gun->Transform->Position, glm::vec3(50.0f, 20.0f, 50.0f));
    EXPECT_EQ(scene->Terrain->Transform->Position, glm::vec3(-100.0f, -200.0f, 0.0f));
    // The light manager does not own the shaders: each entry has to be locked before it can be
    // compared.
    ASSERT_EQ(scene->Lights->Shaders.size(), 2u);
    EXPECT_EQ(scene->Lights->Shaders[0].lock(), scene->RimShader);
    EXPECT_EQ(scene->Lights->Shaders[1].lock(), scene->TerrainShader);
    ASSERT_EQ(scene->Labels.size(), 1u);
}

TEST_F(ShadowScene, DepthPassRunsFromTheLightBeforeTheLitPass) {
    // A scene of its own is needed, since the shared one may already have been updated and would
    // no longer hold the identity matrix.
    auto fresh = BuildScene<SceneA03S01>(FlatTerrain());
    EXPECT_EQ(fresh->LightSpaceMatrix, glm::mat4(1.0f)) << "identity until the first Update";
    fresh->Update();
    EXPECT_EQ(fresh->LightSpaceMatrix,
              SceneA03S01::LightProjection() * fresh->Lights->GetLightView(glm::vec3(-1.0f, -1.0f, 0.0f)));

    // Scribble on the shadow map: the frame must clear it.
    fresh->Shadows->Bind();
    // Zero is the nearest possible depth, so a texel the frame failed to clear would stay at 0 and
    // show up below. The clear value is context state, so it goes back to 1.0 before the scene
    // renders.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    fresh->Shadows->Unbind();
    fresh->Render();
    ExpectBackOnTheWindow("after the frame");
    size_t cleared = 0, covered = 0;
    for (float depth : DepthTexels(fresh->Shadows->TargetTexture->Id)) {
        ASSERT_GT(depth, 0.0f) << "nothing of the scribble is left";
        // Each comparison adds 0 or 1. A texel at exactly 1.0 still has the clear value, and
        // anything less was drawn on.
        cleared += depth == 1.0f;
        covered += depth < 1.0f;
    }
    EXPECT_GT(cleared, 1000u) << "the light also sees past the terrain's edge";
    EXPECT_GT(covered, 1000u) << "the light volume reaches the gun and the terrain";
}

TEST(ShadowSceneWithoutTerrain, RegistersNoShadersAndReleasesItsShadowMap) {
    auto scene = BuildScene<SceneA03S01>(MissingTerrain);
    EXPECT_EQ(scene->Objects.size(), 3u) << "the empty terrain stays in the list";
    EXPECT_TRUE(scene->Lights->Shaders.empty());
    scene->Update();
    scene->Render();
    ExpectBackOnTheWindow("without terrain");

    // The names are collected first, then the globals and the local pointer let go. Only when the
    // last owner is gone are the GL objects deleted.
    const OwnedGl owned(*scene);
    ResetSceneGlobals();
    scene.reset();
    owned.ExpectReleased();
}

// ---- Scene 2: CPU particles ----

class SceneSwitch : public ::testing::Test {
protected:
    // ChangeScene works on the shared scene globals, so they are reset on both sides of each test
    // and no scene carries over into the next.
    void SetUp() override { ResetSceneGlobals(); }
    void TearDown() override { ResetSceneGlobals(); }
};

TEST_F(SceneSwitch, CpuParticleSceneDrawsSnowThenFireOverTheSky) {
    ChangeScene(2);
    // The cast also checks that number 2 leads to this scene type: any other type gives null and
    // stops the test.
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
    // Both pointers are cast to the base class so that the two pairs have one type, as a braced
    // list needs.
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
    // glClear obeys the depth mask, so a mask left off by the particles would keep the next frame
    // from clearing its depth buffer.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_TRUE(scene->Lights->Shaders.empty()) << "no lit shader in this scene";

    // Here the local pointer goes first and the globals second. Either order works, as long as
    // both come after the names are copied and before they are tested.
    const OwnedGl owned(*scene);
    scene.reset();
    ResetSceneGlobals();
    owned.ExpectReleased();
}

// ---- Scene 3: GPU particles (one frame: a million sprites are slow to rasterise in software) ----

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
    // The expected value is worked out from the step the frame itself took, so the comparison is
    // exact at any frame rate. The check of w that follows rules out a step of zero.
    EXPECT_EQ(scene->Particles->VelocityLifeChange,
              VelocityLifeChangeFor(glm::vec3(0.0f, -9.8f, 0.0f), ParticleStep(scene->SceneRenderer->DeltaTime)));
    EXPECT_GT(scene->Particles->VelocityLifeChange.w, 0.0f);
    ExpectBackOnTheWindow("after the particles");
    EXPECT_TRUE(scene->Lights->Shaders.empty());

    const OwnedGl owned(*scene);
    scene.reset();
    ResetSceneGlobals();
    owned.ExpectReleased();
}

// ---- Scene 4: deferred rendering ----

class DeferredScene : public ::testing::Test {
protected:
    // Shared by the suite in the same way as the shadow scene: built once, made current before
    // each test, let go at the end.
    static void SetUpTestSuite() { scene = BuildScene<SceneA03S04>(FlatTerrain()); }
    static void TearDownTestSuite() {
        ResetSceneGlobals();
        scene.reset();
    }
    void SetUp() override { CurrentScene = scene; }
    static inline std::shared_ptr<SceneA03S04> scene;
};

TEST_F(DeferredScene, SkyThenSixteenGunsInGridOrderThenTerrainWithABluePointLight) {
    ASSERT_EQ(scene->Objects.size(), 18u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    // Slot 0 is the sky, so the guns take slots 1 to 16 and the terrain 17. The inner loop moves
    // along z fastest: the gun at x 100, z 200 is in slot 1 + 4 + 2 = 7.
    size_t k = 1;
    for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
        for (float z : {0.0f, 100.0f, 200.0f, 300.0f}) {
            const auto& gun = scene->Objects[k++];
            ASSERT_NE(std::dynamic_pointer_cast<Model>(gun), nullptr) << k;
            EXPECT_EQ(gun->Transform->Position, glm::vec3(x, 0.0f, z)) << k;
            EXPECT_EQ(gun->Transform->RotationAngle, 0.0f);
            EXPECT_EQ(gun->ObjectShader, scene->RimShader);
        }
    EXPECT_EQ(scene->Objects[17], scene->Terrain);
    EXPECT_EQ(scene->Terrain->Transform->Position, glm::vec3(100.0f, -200.0f, 100.0f));

    ASSERT_EQ(scene->Lights->LightCount, 1);
    ASSERT_NE(scene->Lights->PointLights[0], nullptr);
    EXPECT_EQ(scene->Lights->PointLights[0]->Position, glm::vec3(100.0f));
    EXPECT_EQ(scene->Lights->PointLights[0]->Color, glm::vec3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(scene->Lights->Shaders.size(), 3u) << "rim, terrain and deferred lighting; never the deferred shader";
    EXPECT_EQ(scene->Lights->Shaders[0].lock(), scene->RimShader);
    EXPECT_EQ(scene->Lights->Shaders[2].lock(), scene->LightingShader);
}

TEST_F(DeferredScene, GeometryPassFillsTheGBufferThenTheWorldIsDrawnToTheWindow) {
    scene->Update();
    EXPECT_EQ(UniformInt(*scene->RimShader, "LightCount"), 1);
    // Starts at a colour no light has. If the uniform did not exist, GL would raise an error and
    // leave this untouched, and the comparison would fail.
    glm::vec3 colour(-1.0f);
    glGetUniformfv(scene->RimShader->Program, glGetUniformLocation(scene->RimShader->Program, "PointLights[0].Color"),
                   glm::value_ptr(colour));
    EXPECT_EQ(colour, glm::vec3(0.0f, 0.0f, 1.0f));

    // The window is cleared to black, so the light found at its centre later must have been drawn
    // by this frame.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Render();
    ExpectBackOnTheWindow("after the frame");

    // Four floats per texel, to match the RGBA read below; the fourth is not looked at.
    std::vector<float> normals(1920 * 1080 * 4), albedo(1920 * 1080 * 4);
    glBindTexture(GL_TEXTURE_2D, scene->GBuffer->ColorTextures[1]->Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, normals.data());
    glBindTexture(GL_TEXTURE_2D, scene->GBuffer->ColorTextures[2]->Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, albedo.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    size_t surfaces = 0, coloured = 0;
    for (size_t i = 0; i < normals.size(); i += 4) {
        // A length of zero marks a texel that no surface wrote. The others must hold unit normals,
        // within 0.01 to allow for the rounding of the stored format.
        const float length = std::sqrt(normals[i] * normals[i] + normals[i + 1] * normals[i + 1] +
                                       normals[i + 2] * normals[i + 2]);
        if (length > 0.0f) {
            ++surfaces;
            ASSERT_NEAR(length, 1.0f, 1e-2f) << "unit normals";
        }
        // The sum is compared with zero first, and the outcome adds 0 or 1.
        coloured += albedo[i] + albedo[i + 1] + albedo[i + 2] > 0.0f;
    }
    EXPECT_GT(surfaces, 10000u) << "guns and terrain";
    EXPECT_LT(surfaces, 1920u * 1080u) << "the sky has no surface normal";
    EXPECT_GT(coloured, 10000u);

    const std::vector<unsigned char> frame = ReadFramePixels();
    // Byte offset of row 540, column 960: 540 x 1920 + 960 = 1037760 pixels at 4 bytes each, which
    // is 4151040.
    const size_t centre = 4 * (540 * 1920 + 960);
    EXPECT_GT(frame[centre] + frame[centre + 1] + frame[centre + 2], 0) << "the forward pass reaches the window";
}

TEST(DeferredSceneWithoutTerrain, AddsNoLightRegistersNothingAndReleasesItsGBuffer) {
    auto scene = BuildScene<SceneA03S04>(MissingTerrain);
    // The light and the shader registration depend on the terrain having loaded, but the object
    // list does not: it still has all 18 entries.
    EXPECT_EQ(scene->Lights->LightCount, 0);
    EXPECT_TRUE(scene->Lights->Shaders.empty());
    EXPECT_EQ(scene->Objects.size(), 18u);

    const OwnedGl owned(*scene);
    ResetSceneGlobals();
    scene.reset();
    owned.ExpectReleased();
}

// ---- Scene 5: frame-buffer post-processing ----

class PostProcessScene : public ::testing::Test {
protected:
    // Needs a terrain that loads: without one the scene has no quad and no effect to step through.
    static void SetUpTestSuite() { scene = BuildScene<SceneA02S03>(FlatTerrain()); }
    static void TearDownTestSuite() {
        ResetSceneGlobals();
        scene.reset();
    }
    void SetUp() override { CurrentScene = scene; }
    static inline std::shared_ptr<SceneA02S03> scene;
};

TEST_F(PostProcessScene, BuildsTheWorldTheTargetAndAQuadShowingItsTexture) {
    ASSERT_EQ(scene->Objects.size(), 4u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[1], scene->Gun);
    EXPECT_EQ(scene->Objects[2], scene->Ball);
    EXPECT_EQ(scene->Objects[3], scene->Terrain);
    ASSERT_NE(scene->ScreenQuad, nullptr);
    for (const auto& object : scene->Objects) EXPECT_NE(object, scene->ScreenQuad) << "drawn by the scene itself";
    EXPECT_EQ(scene->ScreenCamera->Transform->Position, glm::vec3(0.0f, 0.0f, 200.0f));
    EXPECT_NE(scene->ScreenBuffer->AttachedRenderbuffer, nullptr) << "depth and stencil for the off-screen pass";

    // The order of the textures matters. The sampler uniforms checked below read units 0 and 1, so
    // the rendered image has to come first and the noise second.
    ASSERT_EQ(scene->ScreenQuad->Textures.size(), 2u);
    EXPECT_EQ(scene->ScreenQuad->Textures[0], scene->ScreenBuffer->TargetTexture);
    auto noise = std::dynamic_pointer_cast<Texture2D>(scene->ScreenQuad->Textures[1]);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->Path, "Resources/Textures/noise1.jpg");
    EXPECT_EQ(UniformInt(*scene->ScanlineShader, "ImageTexture0"), 0);
    EXPECT_EQ(UniformInt(*scene->ScanlineShader, "ImageTexture1"), 1);
    EXPECT_EQ(scene->Lights->Shaders.size(), 2u);
}

TEST_F(PostProcessScene, TabStepsThroughTheSixEffectsInOrder) {
    while (scene->EffectIndex != 0) scene->CycleEffect();
    // The walk starts at index 0, so the first step shows TextureInvert and the sixth Texture.fs.
    // The seventh entry is TextureInvert again, which shows that the cycle wraps round after six.
    const char* order[] = {"TextureInvert.fs", "TextureGreyscale.fs", "PP_Rain.fs",
                           "PP_Scanlines.fs",  "PP_ChromaticAberration.fs", "Texture.fs", "TextureInvert.fs"};
    for (const char* expected : order) {
        scene->CycleEffect();
        EXPECT_EQ(scene->ScreenQuad->ObjectShader->FragmentPath, std::string("Resources/Shaders/") + expected);
        EXPECT_EQ(scene->ScreenQuad->ObjectShader->VertexPath, "Resources/Shaders/Default.vs");
        // The index and the shader on the quad must change together, or the next step would start
        // from the wrong place.
        EXPECT_EQ(scene->ScreenQuad->ObjectShader, scene->Effects[static_cast<size_t>(scene->EffectIndex)]);
        EXPECT_EQ(scene->ScreenQuad->Textures.size(), 2u) << "the textures stay";
    }
}

TEST_F(PostProcessScene, UpdateWritesTimeToTheAnimatedEffectsWhicheverIsShown) {
    while (scene->EffectIndex != 0) scene->CycleEffect();
    // One effect is on the quad at this point, yet all three programs must receive the time, so
    // that an effect is up to date as soon as it is switched to. The value is passed on unchanged,
    // hence the exact comparison.
    scene->Update();
    const float now = scene->SceneRenderer->CurrentTime;
    for (const auto& shader : {scene->RainShader, scene->ChromaticAberrationShader, scene->ScanlineShader})
        EXPECT_EQ(UniformFloat(*shader, "Time"), now) << shader->FragmentPath;
}

TEST(PostProcessSceneWithoutTerrain, HasNoQuadTabChangesNothingAndItsTargetIsReleased) {
    auto scene = BuildScene<SceneA02S03>(MissingTerrain);
    EXPECT_EQ(scene->ScreenQuad, nullptr);
    // An index of -1 means that there is no effect, and CycleEffect leaves it so. A loop that
    // steps until the index is 0, as in the tests above, would never end on this scene.
    EXPECT_EQ(scene->EffectIndex, -1);
    scene->CycleEffect();
    EXPECT_EQ(scene->EffectIndex, -1);
    EXPECT_TRUE(scene->Lights->Shaders.empty());
    // A whole frame has to work with no quad to draw, and still has to leave the window bound.
    scene->Update();
    scene->Render();
    ExpectBackOnTheWindow("without the quad");

    // For this scene the names cover the off-screen framebuffer and its renderbuffer, both of
    // which exist even without the quad.
    const OwnedGl owned(*scene);
    ResetSceneGlobals();
    scene.reset();
    owned.ExpectReleased();
}

}  // namespace
