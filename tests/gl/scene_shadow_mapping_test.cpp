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
#include "app/SceneSettings.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "lighting/LightManager.h"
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

// ---- Settings: the sun's direction, the map's size, the inset ----

// Corners of the terrain's box for any height file and of the turning gun's reach.
std::vector<glm::vec3> TerrainAndGunCorners() {
    std::vector<glm::vec3> corners;
    for (float x : {-355.5f, 155.5f})
        for (float y : {-700.0f, 575.0f})
            for (float z : {-255.5f, 255.5f}) corners.emplace_back(x, y, z);
    for (float x : {10.0f, 90.0f})
        for (float y : {-20.0f, 60.0f})
            for (float z : {10.0f, 90.0f}) corners.emplace_back(x, y, z);
    return corners;
}

// A sun's place and the direction its light travels, worked out by hand.
struct Sun {
    float AzimuthDegrees, ElevationDegrees;
    glm::vec3 Travel;
};
const Sun Suns[] = {
    {0.0f, 45.0f, {-0.70710678f, -0.70710678f, 0.0f}},   // the designed sun, from +x
    {90.0f, 45.0f, {0.0f, -0.70710678f, -0.70710678f}},  // from +z
    {180.0f, 30.0f, {0.8660254f, -0.5f, 0.0f}},          // low, from -x
    {-90.0f, 60.0f, {0.0f, -0.8660254f, 0.5f}},          // high, from -z
    {-135.0f, 10.0f, {0.69636424f, -0.17364818f, 0.69636424f}},
    {45.0f, 85.0f, {-0.06162842f, -0.9961947f, -0.06162842f}},
    {160.0f, 20.0f, {0.88302222f, -0.34202014f, -0.32139380f}},
};

TEST(SunDirection, ShinesFromTheAzimuthAndElevationTowardsTheGround) {
    for (const Sun& sun : Suns) {
        SCOPED_TRACE(std::to_string(sun.AzimuthDegrees) + ", " + std::to_string(sun.ElevationDegrees));
        const glm::vec3 travel =
            SceneA03S01::LightDirection(sun.AzimuthDegrees * DegToRad, sun.ElevationDegrees * DegToRad);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(travel[axis], sun.Travel[axis], 1e-5f) << "axis " << axis;
    }
    const glm::vec3 designed = glm::normalize(LightManager{}.DirLight.Direction);
    const glm::vec3 fromAngles =
        SceneA03S01::LightDirection(SceneA03S01::DesignedLightAzimuth, SceneA03S01::DesignedLightElevation);
    EXPECT_NEAR(glm::dot(designed, fromAngles), 1.0f, 1e-6f) << "the designed angles are the light manager's sun";
}

// For every sun the fitted volume holds the terrain and the gun, is no larger
// than it needs on any axis, and lays the longer side of what it holds along
// the map's width (1920 texels against 1080).
TEST(FittedLightVolume, HoldsTheTerrainAndGunForEverySunAndUsesMostOfTheMap) {
    const LightManager lights;
    for (const Sun& sun : Suns) {
        SCOPED_TRACE(std::to_string(sun.AzimuthDegrees) + ", " + std::to_string(sun.ElevationDegrees));
        const glm::mat4 view = lights.GetLightView(sun.Travel);
        const glm::mat4 lightSpace = SceneA03S01::LightProjection(view) * view;
        glm::vec3 low(1.0f), high(-1.0f);
        for (const glm::vec3& corner : TerrainAndGunCorners()) {
            const glm::vec4 clip = lightSpace * glm::vec4(corner, 1.0f);
            const glm::vec3 ndc = glm::vec3(clip) / clip.w;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(ndc[axis], -1.0f) << corner.x << "," << corner.y << "," << corner.z << " axis " << axis;
                EXPECT_LE(ndc[axis], 1.0f) << corner.x << "," << corner.y << "," << corner.z << " axis " << axis;
            }
            low = glm::min(low, ndc);
            high = glm::max(high, ndc);
        }
        for (int axis = 0; axis < 3; ++axis) EXPECT_GT(high[axis] - low[axis], 1.9f) << "axis " << axis;
        // World units across the map's width and height: 2 / the length of the matrix row giving that NDC axis.
        const auto across = [&](int row) {
            return 2.0f / glm::length(glm::vec3(lightSpace[0][row], lightSpace[1][row], lightSpace[2][row]));
        };
        EXPECT_GE(across(0), across(1)) << "the longer side lies along the map's width";
    }
}

// Depth values of the scene's shadow map, whatever its size.
std::vector<float> MapDepths(const ShadowMap& map) {
    std::vector<float> depths(static_cast<size_t>(map.Width) * map.Height);
    glBindTexture(GL_TEXTURE_2D, map.TargetTexture->Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return depths;
}

double CoveredShare(const std::vector<float>& depths) {
    size_t covered = 0;
    for (float depth : depths) covered += depth < 1.0f;
    return static_cast<double>(covered) / static_cast<double>(depths.size());
}

void ExpectWindowViewport() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1920);
    EXPECT_EQ(viewport[3], 1080);
}

using ShadowSettings = SceneTest<SceneA03S01>;

// The shadow settings' uniforms live in the shadow part every lit shader
// shares; a program the scene has not set them in holds the designed values.
TEST_F(ShadowSettings, ShadowUniformsHoldTheDesignedValuesInProgramsNotSetYet) {
    for (const auto& shader : {scene->CreateBlinnPhongRimShader(), scene->CreateTerrainShader()}) {
        EXPECT_EQ(UniformFloat(*shader, "ShadowNormalOffset"), SceneA03S01::ShadowNormalOffset) << shader->FragmentPath;
        EXPECT_EQ(UniformInt(*shader, "ShadowFiltered"), 1) << shader->FragmentPath << ": filtered";
    }
    EXPECT_EQ(scene->NormalOffset, SceneA03S01::ShadowNormalOffset);
    EXPECT_TRUE(scene->FilteredShadows);
    GlState::UseProgram(0);
}

TEST_F(ShadowSettings, SunAnglesTurnTheLightAndFitTheVolumeAndResetBringsBackTheDesignedOnes) {
    SceneSettings& settings = scene->Controls();
    ASSERT_TRUE(settings.Set("Light azimuth", 120.0f * DegToRad));
    ASSERT_TRUE(settings.Set("Light elevation", 30.0f * DegToRad));
    scene->Update();
    const glm::vec3 travel = SceneA03S01::LightDirection(120.0f * DegToRad, 30.0f * DegToRad);
    EXPECT_EQ(scene->Lights->DirLight.Direction, travel);
    const glm::mat4 view = scene->Lights->GetLightView(travel);
    EXPECT_EQ(scene->LightSpaceMatrix, SceneA03S01::LightProjection(view) * view);
    EXPECT_EQ(UniformVec3(*scene->RimShader, "DirLight.Direction"), travel) << "the lit shaders see the new sun";

    settings.Reset();
    scene->Update();
    const glm::vec3 designed(-1.0f, -1.0f, 0.0f);
    EXPECT_EQ(scene->Lights->DirLight.Direction, designed);
    EXPECT_EQ(scene->LightSpaceMatrix, SceneA03S01::LightProjection() * scene->Lights->GetLightView(designed))
        << "the designed sun keeps its exact volume";
}

TEST_F(ShadowSettings, MapSizeRebuildsTheMapOnceAndTheDepthPassFillsItAsTheDesignedOne) {
    glfwSetTime(1.5);
    scene->Update();
    scene->Render();
    const double designedShare = CoveredShare(MapDepths(*scene->Shadows));
    ASSERT_GT(designedShare, 0.2);

    SceneSettings& settings = scene->Controls();
    std::shared_ptr<ShadowMap> before = scene->Shadows;
    const GLuint beforeId = before->Id;
    ASSERT_TRUE(settings.Set("Shadow map size", 1024));
    EXPECT_TRUE(settings.Rebuilding());
    scene->Update();
    EXPECT_FALSE(settings.Rebuilding());
    ASSERT_NE(scene->Shadows, before);
    EXPECT_EQ(scene->Shadows->Width, 1024);
    EXPECT_EQ(scene->Shadows->Height, 576) << "the window's shape";
    before.reset();
    EXPECT_FALSE(glIsFramebuffer(beforeId)) << "the old map is released";
    const std::shared_ptr<ShadowMap> rebuilt = scene->Shadows;
    scene->Update();
    EXPECT_EQ(scene->Shadows, rebuilt) << "built once, not every frame";

    // The depth pass draws the whole light's view into the smaller map:
    // the same share of it is covered.
    scene->Render();
    ExpectBackOnTheWindow("after the frame");
    ExpectWindowViewport();
    EXPECT_NEAR(CoveredShare(MapDepths(*scene->Shadows)), designedShare, 0.01);

    settings.Reset();
    scene->Update();
    EXPECT_EQ(scene->Shadows->Width, SceneA03S01::DesignedShadowMapWidth);
    EXPECT_EQ(scene->Shadows->Height, SceneA03S01::DesignedShadowMapHeight);
}

TEST_F(ShadowSettings, InsetShowsTheMapsDepthsInGreyInTheBottomRightCorner) {
    SceneSettings& settings = scene->Controls();
    ASSERT_TRUE(settings.Set("Show shadow map", true));
    glfwSetTime(1.5);
    scene->Update();
    RenderFrame(*scene);
    const std::vector<unsigned char> frame = ReadFramePixels();
    const std::vector<float> depths = MapDepths(*scene->Shadows);
    ExpectBackOnTheWindow("after the inset");
    ExpectWindowViewport();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GlInteger(GL_SAMPLER_BINDING), 0) << "unit 0 reads through its texture's own settings again";

    constexpr int width = SceneA03S01::InsetWidth, height = width * 1080 / 1920, x0 = 1920 - 16 - width, y0 = 16;
    const auto pixel = [&](int x, int y) { return &frame[4 * (static_cast<size_t>(y) * 1920 + x)]; };
    for (int y = y0; y < y0 + height; y += 7)
        for (int x = x0; x < x0 + width; x += 7) {
            const unsigned char* p = pixel(x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y << ": grey";
        }
    // Map texels at a few places of the inset, against the grey there (the
    // inset is a quarter of the map's size, filtered: a few steps apart at most).
    int compared = 0;
    for (float u : {0.3f, 0.5f, 0.7f})
        for (float v : {0.3f, 0.5f, 0.7f}) {
            const int texelX = static_cast<int>(u * 1920.0f), texelY = static_cast<int>(v * 1080.0f);
            const float depth = depths[static_cast<size_t>(texelY) * 1920 + texelX];
            const int grey = pixel(x0 + static_cast<int>(u * width), y0 + static_cast<int>(v * height))[0];
            EXPECT_NEAR(grey, depth * 255.0f, 6.0f) << u << "," << v;
            compared += depth < 1.0f;
        }
    EXPECT_GT(compared, 0) << "some of those places show the terrain, not the empty map";
    EXPECT_EQ(pixel(x0, y0)[0], 128) << "the frame's corner";

    settings.Reset();
}

}  // namespace
