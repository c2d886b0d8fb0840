#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA03S01.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainShading.h"

namespace {

// The scenes place a height sample v at world height v x 5 - 500 - 200.

// Window pixel (x right, y up) where a world point appears through the camera.
glm::ivec2 PixelOf(const Camera& camera, const glm::vec3& world) {
    const glm::vec4 clip = camera.Projection * camera.View * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>(std::lround((ndc.x * 0.5f + 0.5f) * 1920.0f)),
            static_cast<int>(std::lround((ndc.y * 0.5f + 0.5f) * 1080.0f))};
}

// Mean of R, G and B over the 5 x 5 block of a frame around a pixel.
double Brightness(const std::vector<unsigned char>& frame, glm::ivec2 pixel) {
    double sum = 0.0;
    for (int y = pixel.y - 2; y <= pixel.y + 2; ++y)
        for (int x = pixel.x - 2; x <= pixel.x + 2; ++x)
            for (int c = 0; c < 3; ++c) sum += frame[4 * (static_cast<size_t>(y) * 1920 + x) + c];
    return sum / 75.0;
}

bool OnScreen(glm::ivec2 pixel) { return pixel.x >= 2 && pixel.y >= 2 && pixel.x < 1918 && pixel.y < 1078; }

void RenderFrame(Scene& scene) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Render();
}

// ---- Scene 1: the gun's shadow on the terrain ----

// Flat terrain at world height -200 (samples of 100), so every shadow on it is the gun's.
class ShadowOnFlatTerrain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene = BuildScene<SceneA03S01>(UniformTerrain(100));
        // One and a half seconds of turning at 60 degrees a second: the gun's
        // barrel lies along z, square to the light, so its shadow is widest.
        glfwSetTime(1.5);
        scene->Update();
        RenderFrame(*scene);
        frame = ReadFramePixels();
    }
    static void TearDownTestSuite() {
        ResetSceneGlobals();
        scene.reset();
        frame.clear();
    }
    void SetUp() override { CurrentScene = scene; }

    // The light travels along (-1, -1, 0): the middle of the barrel, 6.5
    // units under the gun's pivot and 10 units along the barrel from it,
    // falls on the ground at y = -200 that far along -x as it is above it.
    static glm::vec3 BarrelShadow() {
        const glm::vec3 barrel = scene->Gun->Transform->Position + glm::vec3(0.0f, -6.5f, -10.0f);
        const float drop = barrel.y - -200.0f;
        return barrel - glm::vec3(drop, drop, 0.0f);
    }

    static inline std::shared_ptr<SceneA03S01> scene;
    static inline std::vector<unsigned char> frame;
};

TEST_F(ShadowOnFlatTerrain, GunShadowIsInTheStartViewAndClearlyDarkerThanTheLitGroundAroundIt) {
    ASSERT_NEAR(scene->Gun->Transform->RotationAngle, 1.5707964f, 1e-3f) << "clock fixed";
    const glm::ivec2 shadow = PixelOf(*scene->MainCamera, BarrelShadow());
    ASSERT_TRUE(OnScreen(shadow)) << shadow.x << "," << shadow.y << ": the start view shows the shadow";
    const double dark = Brightness(frame, shadow);
    // The barrel's shadow is 6 units wide across x; 15 and 25 units either side the ground is in the sun.
    for (float dx : {-25.0f, -15.0f, 15.0f, 25.0f}) {
        const glm::ivec2 lit = PixelOf(*scene->MainCamera, BarrelShadow() + glm::vec3(dx, 0.0f, 0.0f));
        ASSERT_TRUE(OnScreen(lit)) << dx;
        EXPECT_LT(dark, 0.6 * Brightness(frame, lit))
            << "shadow " << dark << " against the ground " << dx << " units along x";
    }
}

TEST_F(ShadowOnFlatTerrain, LitPassReadsTheDepthMapOnAUnitNoObjectUses) {
    for (const auto& shader : {scene->RimShader, scene->TerrainShader}) {
        EXPECT_EQ(UniformInt(*shader, "ShadowsEnabled"), 1) << shader->FragmentPath;
        EXPECT_EQ(UniformInt(*shader, "ShadowMap"), static_cast<int>(SceneA03S01::ShadowMapUnit));
        EXPECT_EQ(UniformMat4(*shader, "LightSpaceMatrix"), scene->LightSpaceMatrix) << shader->FragmentPath;
    }
    for (const auto& object : scene->Objects) EXPECT_LT(object->Textures.size(), SceneA03S01::ShadowMapUnit);
    GlState::ActiveTexture(SceneA03S01::ShadowMapUnit);
    const GLint bound = GlInteger(GL_TEXTURE_BINDING_2D);
    GlState::ActiveTexture(0);
    EXPECT_EQ(bound, 0) << "released after the lit pass";
}

TEST_F(ShadowOnFlatTerrain, LightVolumeHoldsTheGunAndAnyTerrainAndUsesMostOfTheMap) {
    // The terrain's box for any height file (samples 0 to 255) and the gun's reach as it turns.
    std::vector<glm::vec3> corners;
    for (float x : {-355.5f, 155.5f})
        for (float y : {-700.0f, 575.0f})
            for (float z : {-255.5f, 255.5f}) corners.emplace_back(x, y, z);
    for (float x : {10.0f, 90.0f})
        for (float y : {-10.0f, 25.0f})
            for (float z : {10.0f, 90.0f}) corners.emplace_back(x, y, z);
    glm::vec3 low(1.0f), high(-1.0f);
    for (const glm::vec3& corner : corners) {
        const glm::vec4 clip = scene->LightSpaceMatrix * glm::vec4(corner, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(ndc[axis], -1.0f) << corner.x << "," << corner.y << "," << corner.z << " axis " << axis;
            EXPECT_LE(ndc[axis], 1.0f) << corner.x << "," << corner.y << "," << corner.z << " axis " << axis;
        }
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
    }
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GT(high[axis] - low[axis], 1.9f) << "axis " << axis << ": the volume is no larger than it needs";
}

TEST_F(ShadowOnFlatTerrain, DepthPassDrawsTheGunAndTerrainButNotTheSky) {
    size_t covered = 0;
    for (float depth : DepthTexels(scene->Shadows->TargetTexture->Id)) covered += depth < 1.0f;
    EXPECT_GT(covered, 1920u * 1080u / 5) << "the flat terrain fills over a fifth of the light's view";

    auto skyOnly = BuildScene<SceneA03S01>(MissingTerrain);
    skyOnly->Gun->Transform->Scale = glm::vec3(0.0f);
    skyOnly->Update();
    RenderFrame(*skyOnly);
    covered = 0;
    for (float depth : DepthTexels(skyOnly->Shadows->TargetTexture->Id)) covered += depth < 1.0f;
    EXPECT_EQ(covered, 0u) << "the sky, which surrounds the camera, casts nothing";
    CurrentScene = scene;
}

TEST(TerrainSelfShadow, RidgeShadowsTheGroundOnItsFarSideFromTheLight) {
    // Flat ground at -200 with a north-south ridge 150 units high at world x
    // -50 to -40 (columns 305 to 315): the light, coming down at 45 degrees
    // from +x, shadows the ground from the ridge to 150 units west of it.
    std::vector<unsigned char> samples(512 * 512, 100);
    for (size_t row = 0; row < 512; ++row)
        for (size_t column = 305; column <= 315; ++column) samples[row * 512 + column] = 130;

    auto scene = BuildScene<SceneA03S01>(WriteHeightFile(RunFolder().File("shadow-ridge.raw"), samples));
    scene->Gun->Transform->Scale = glm::vec3(0.0f);  // only the terrain casts
    const glm::vec3 eye(-100.0f, 250.0f, 250.0f);
    scene->MainCamera->Transform->Position = eye;
    scene->MainCamera->Front = glm::normalize(glm::vec3(-100.0f, -200.0f, -100.0f) - eye);
    scene->Update();
    RenderFrame(*scene);
    const std::vector<unsigned char> frame = ReadFramePixels();

    const auto ground = [&](float x) {
        const glm::ivec2 pixel = PixelOf(*scene->MainCamera, glm::vec3(x, -200.0f, -100.0f));
        EXPECT_TRUE(OnScreen(pixel)) << x;
        return OnScreen(pixel) ? Brightness(frame, pixel) : 0.0;
    };
    const double behind = ground(-120.0f);
    EXPECT_LT(behind, 0.6 * ground(-300.0f)) << "past the shadow's end the ground is lit again";
    EXPECT_LT(behind, 0.6 * ground(100.0f)) << "the ground on the light's side is lit";
    ResetSceneGlobals();
}

// ---- What the scene builds, its passes, and what it releases ----

// The GL objects the scene's own targets hold.
OwnedGl Owned(const SceneA03S01& scene) {
    OwnedGl owned{{scene.Shadows->Id}, {}, {}, {}};
    if (scene.TerrainShading) owned.Framebuffers.push_back(scene.TerrainShading->Id);
    return owned;
}

using ShadowScene = SceneTest<SceneA03S01>;

TEST_F(ShadowScene, BuildsSkyGunAndTerrainAndRegistersTheLitShaders) {
    ASSERT_EQ(scene->Objects.size(), 3u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    EXPECT_EQ(scene->Objects[1], scene->Gun);
    EXPECT_EQ(scene->Objects[2], scene->Terrain);
    EXPECT_EQ(scene->Gun->Transform->Position, glm::vec3(50.0f, 20.0f, 50.0f));
    EXPECT_EQ(scene->Terrain->Transform->Position, glm::vec3(-100.0f, -200.0f, 0.0f));
    ASSERT_EQ(scene->Lights->Shaders.size(), 3u);
    EXPECT_EQ(scene->Lights->Shaders[0].lock(), scene->RimShader);
    EXPECT_EQ(scene->Lights->Shaders[1].lock(), scene->TerrainShader);
    EXPECT_EQ(scene->Lights->Shaders[2].lock(), scene->TerrainShading->ShadingShader);
    ASSERT_EQ(scene->Labels.size(), 1u);
}

TEST_F(ShadowScene, DepthPassRunsFromTheLightBeforeTheLitPass) {
    auto fresh = BuildScene<SceneA03S01>();
    EXPECT_EQ(fresh->LightSpaceMatrix, glm::mat4(1.0f)) << "identity until the first Update";
    fresh->Update();
    EXPECT_EQ(fresh->LightSpaceMatrix,
              SceneA03S01::LightProjection() * fresh->Lights->GetLightView(glm::vec3(-1.0f, -1.0f, 0.0f)));

    // Scribble on the shadow map: the frame must clear it.
    fresh->Shadows->Bind();
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    fresh->Shadows->Unbind();
    fresh->Render();
    ExpectBackOnTheWindow("after the frame");
    size_t cleared = 0, covered = 0;
    for (float depth : DepthTexels(fresh->Shadows->TargetTexture->Id)) {
        ASSERT_GT(depth, 0.0f) << "nothing of the scribble is left";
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
    EXPECT_EQ(scene->TerrainShading, nullptr) << "no shading targets for a terrain that is not there";
    scene->Update();
    scene->Render();
    ExpectBackOnTheWindow("without terrain");

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
