#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/Scene.h"
#include "core/Camera.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "scenes/SceneA01S02.h"
#include "scenes/SceneA02S03.h"
#include "scenes/SceneA03S01.h"
#include "scenes/SceneA03S04.h"
#include "terrain/PerlinNoise.h"
#include "terrain/TerrainShading.h"

// The scene kit as the scenes use it: the deferred terrain shading, the
// terrain shader with and without its shadow term, and lifting start cameras
// clear of generated terrain.

namespace {

// Mean of R, G and B over the middle third of the frame.
double MiddleBrightness(const std::vector<unsigned char>& frame) {
    double sum = 0.0;
    size_t count = 0;
    for (int y = 360; y < 720; y += 4)
        for (int x = 640; x < 1280; x += 4, ++count)
            for (int c = 0; c < 3; ++c) sum += frame[4 * (static_cast<size_t>(y) * 1920 + x) + c];
    return sum / (3.0 * static_cast<double>(count));
}

void RenderFrame(Scene& scene) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Render();
}

// ---- Terrains shaded deferred show the picture of the forward pass ----

// Hills from the noise generator, seen from a scene's start pose, with the
// clock fixed: the deferred picture matches the forward one to within a few
// levels. It differs a little along the terrain's own edges, where the
// forward pass blends the window's samples and works out the ground
// textures' mip levels within each triangle, and the deferred pass has one
// surface sample per pixel and works the levels out across neighbouring
// pixels. In the frame-buffer scene (which draws its terrain forward) the
// terrain is shaded twice a frame, the first time into the scene's
// off-screen target, which its screen quad shows.
struct DeferredCase {
    const char* Name;
    std::shared_ptr<Scene> (*Build)(const std::string& terrainFile);
};
void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.Name; }

class DeferredTerrain : public ::testing::TestWithParam<DeferredCase> {};

TEST_P(DeferredTerrain, ShowsWhatTheForwardPassShows) {
    static const std::string hills = WriteHeightFile(RunFolder().File("shadow-hills.raw"), PerlinNoise{57}.Generate());
    std::shared_ptr<Scene> scene = GetParam().Build(hills);
    ASSERT_NE(scene->TerrainShading, nullptr);
    glfwSetTime(0.5);
    scene->Update();

    auto frameWith = [&](bool deferred) {
        scene->DeferredTerrain = deferred;
        RenderFrame(*scene);
        return ReadFramePixels();
    };
    const std::vector<unsigned char> forward = frameWith(false);
    const std::vector<unsigned char> deferred = frameWith(true);
    ExpectBackOnTheWindow("after the deferred frame");
    size_t close = 0, far = 0;
    for (size_t i = 0; i < forward.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(forward[i + c] - deferred[i + c]));
        close += worst <= 3;
        far += worst > 10;
    }
    const size_t pixels = forward.size() / 4;
    EXPECT_GT(close, pixels * 99 / 100) << "pixels within 3/255 of the forward picture";
    EXPECT_LT(far, pixels / 1000) << "pixels more than 10/255 off (edges)";

    // In wireframe both show the terrain's edges, not the shading pass's quad.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    auto drawn = [](const std::vector<unsigned char>& frame) {
        size_t count = 0;
        for (size_t i = 0; i < frame.size(); i += 4) count += frame[i] + frame[i + 1] + frame[i + 2] > 30;
        return count;
    };
    const size_t forwardEdges = drawn(frameWith(false)), deferredEdges = drawn(frameWith(true));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EXPECT_GT(forwardEdges, pixels / 20);
    EXPECT_GT(deferredEdges, forwardEdges / 2);
    EXPECT_EQ(GlInteger(GL_POLYGON_MODE), GL_FILL);
    ResetSceneGlobals();
}

std::shared_ptr<Scene> BuildShadowScene(const std::string& terrainFile) { return BuildScene<SceneA03S01>(terrainFile); }

std::shared_ptr<Scene> BuildFrameBufferScene(const std::string& terrainFile) {
    auto scene = BuildScene<SceneA02S03>(terrainFile);
    scene->ShadeTerrainDeferred(scene->Terrain);
    return scene;
}

INSTANTIATE_TEST_SUITE_P(Scenes, DeferredTerrain,
                         ::testing::Values(DeferredCase{"ShadowScene", &BuildShadowScene},
                                           DeferredCase{"FrameBufferScene", &BuildFrameBufferScene}),
                         [](const ::testing::TestParamInfo<DeferredCase>& row) { return std::string(row.param.Name); });

// ---- Scene 7 draws the same terrain shader without a shadow term ----

TEST(ShadowTermElsewhere, TerrainSceneIgnoresEvenAnOccludingShadowMap) {
    ResetSceneGlobals();
    glfwSetTime(0.0);
    ChangeScene(7);
    auto scene = std::dynamic_pointer_cast<SceneA01S02>(CurrentScene);
    ASSERT_NE(scene, nullptr);
    // Look down on the middle of the terrain, which then fills the frame centre.
    const glm::vec3 eye(0.0f, 300.0f, 300.0f);
    scene->MainCamera->Transform->Position = eye;
    scene->MainCamera->Front = glm::normalize(glm::vec3(0.0f, -100.0f, 0.0f) - eye);
    glfwSetTime(0.5);
    scene->Update();
    RenderFrame(*scene);
    const std::vector<unsigned char> plain = ReadFramePixels();
    EXPECT_EQ(UniformInt(*scene->TerrainShader, "ShadowsEnabled"), 0);

    // A shadow map at depth 0 everywhere would shadow every fragment it covers,
    // given a light matrix that puts the terrain inside it.
    ShadowMap occluder;
    occluder.Bind();
    glClearDepth(0.0);
    occluder.Clear();
    glClearDepth(1.0);
    occluder.Unbind();
    occluder.TargetTexture->Bind(SceneA03S01::ShadowMapUnit);
    GlState::ActiveTexture(0);
    scene->TerrainShader->Use();
    scene->TerrainShader->SetMat4("LightSpaceMatrix", glm::ortho(-300.0f, 300.0f, -300.0f, 300.0f, -300.0f, 300.0f));
    GlState::UseProgram(0);
    RenderFrame(*scene);
    const std::vector<unsigned char> withMap = ReadFramePixels();
    EXPECT_TRUE(plain == withMap) << "no shadow term: the picture is unchanged";

    // The comparison sees a shadow term when there is one: switched on, the ground darkens.
    scene->TerrainShader->Use();
    scene->TerrainShader->SetInt("ShadowsEnabled", 1);
    GlState::UseProgram(0);
    RenderFrame(*scene);
    const std::vector<unsigned char> shadowed = ReadFramePixels();
    EXPECT_LT(MiddleBrightness(shadowed), 0.8 * MiddleBrightness(plain));

    occluder.TargetTexture->Bind(SceneA03S01::ShadowMapUnit);
    occluder.TargetTexture->Unbind();
    GlState::ActiveTexture(0);
    ResetSceneGlobals();
}

// ---- Start cameras of the scenes on the generated terrain clear its surface ----

// Every camera a scene starts with over its terrain.
template <typename T>
std::vector<std::shared_ptr<Camera>> StartCameras(const T& scene) {
    if constexpr (std::is_same_v<T, SceneA02S03>)
        return {scene.MainCamera, scene.ScreenCamera};
    else
        return {scene.MainCamera};
}

template <typename T>
std::vector<glm::vec3> StartPositions(const std::string& terrainFile) {
    auto scene = BuildScene<T>(terrainFile);
    std::vector<glm::vec3> positions;
    for (const auto& camera : StartCameras(*scene)) positions.push_back(camera->Transform->Position);
    ResetSceneGlobals();
    return positions;
}

struct LiftCase {
    std::string Name;
    std::vector<glm::vec3> (*StartCameras)(const std::string&);
};
void PrintTo(const LiftCase& c, std::ostream* os) { *os << c.Name; }

class StartCameraLift : public ::testing::TestWithParam<LiftCase> {
protected:
    void TearDown() override { ResetSceneGlobals(); }
};

TEST_P(StartCameraLift, BuriedCamerasRiseClearOfTheSurfaceAndCamerasInClearAirStay) {
    // Without terrain nothing is lifted: the start positions.
    const std::vector<glm::vec3> unlifted = GetParam().StartCameras(MissingTerrain);

    // Every sample 255: the surface stands at 255 x 5 - 500 - 200 = 575, above every start position.
    const std::vector<glm::vec3> lifted = GetParam().StartCameras(UniformTerrain(255));
    ASSERT_EQ(lifted.size(), unlifted.size());
    for (size_t k = 0; k < unlifted.size(); ++k) {
        EXPECT_LT(unlifted[k].y, 575.0f) << "camera " << k << " starts buried";
        EXPECT_FLOAT_EQ(lifted[k].y, 575.0f + CameraTerrainClearance) << "camera " << k;
        EXPECT_EQ(glm::vec2(lifted[k].x, lifted[k].z), glm::vec2(unlifted[k].x, unlifted[k].z))
            << "camera " << k << " moves straight up";
    }

    // Every sample 0: the surface lies at -700, far below; the start positions stand.
    EXPECT_EQ(GetParam().StartCameras(UniformTerrain(0)), unlifted);
}

INSTANTIATE_TEST_SUITE_P(GeneratedTerrainScenes, StartCameraLift,
                         ::testing::Values(LiftCase{"ShadowScene", &StartPositions<SceneA03S01>},
                                           LiftCase{"DeferredScene", &StartPositions<SceneA03S04>},
                                           LiftCase{"PostProcessSceneBothCameras", &StartPositions<SceneA02S03>}),
                         [](const ::testing::TestParamInfo<LiftCase>& row) { return row.param.Name; });

}  // namespace
