#include <gtest/gtest.h>

#include <algorithm>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "Workspace.h"
#include "app/App.h"
#include "core/Log.h"
#include "gpu/Shader.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA01S02.h"
#include "terrain/HeightMap.h"

namespace {

// Share of the pixels of two RGBA frames that differ clearly in some channel.
double ChangedShare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t changed = 0;
    for (size_t k = 0; k < a.size(); k += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[k + c]) - int(b[k + c])) > 24) {
                ++changed;
                break;
            }
    return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

class HeightMapTerrainScene : public SceneSwitch {
protected:
    SceneA01S02& Enter() {
        ChangeScene(7);
        return *std::static_pointer_cast<SceneA01S02>(CurrentScene);
    }
};

// Where the sky, the terrain and the title stand, and which shaders draw
// them, the scene's reference picture shows (scene_promises_test.cpp).
TEST_F(HeightMapTerrainScene, InitBuildsSkyThenLitTerrain) {
    SceneA01S02& scene = Enter();
    ASSERT_EQ(scene.Objects.size(), 2u);
    EXPECT_EQ(scene.Objects[0], scene.Sky) << "the sky is drawn first";
    EXPECT_EQ(scene.Objects[1], scene.Terrain);
    EXPECT_EQ(scene.Terrain->ObjectShader, scene.TerrainShader);
    EXPECT_TRUE(Registered(*scene.Lights, scene.TerrainShader));
    EXPECT_EQ(scene.Lights->LightCount, 0);

    // 512 x 512 samples scaled by 1.56: world heights within -200 .. 197.8.
    const auto* mesh = dynamic_cast<const SMHeightMap*>(scene.Terrain->ObjectMesh.get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Heights.size(), 512u * 512u);
    const auto [low, high] = std::minmax_element(mesh->Heights.begin(), mesh->Heights.end());
    EXPECT_GE(*low - 200.0f, -200.0f);
    EXPECT_LE(*high - 200.0f, 197.8f + 1e-3f);
    EXPECT_GT(*high - *low, 100.0f) << "a flat height file";
    EXPECT_EQ(mesh->Indices->Count, 1566726u);
}

TEST_F(HeightMapTerrainScene, UpdateKeepsTheSkyOnTheCameraAndLightsTheTerrain) {
    SceneA01S02& scene = Enter();
    scene.MainCamera->Transform->Position = glm::vec3(12.0f, 34.0f, 56.0f);
    RunFrame();
    EXPECT_EQ(scene.Sky->Transform->Position, glm::vec3(12.0f, 34.0f, 56.0f));
    EXPECT_FLOAT_EQ(scene.Sky->Transform->RotationAngle, scene.SceneRenderer->DeltaTime * 0.005f);
    float direction[3] = {0, 0, 0};
    glGetUniformfv(scene.TerrainShader->Program,
                   glGetUniformLocation(scene.TerrainShader->Program, "DirLight.Direction"), direction);
    EXPECT_EQ(glm::vec3(direction[0], direction[1], direction[2]), glm::vec3(-1.0f, -1.0f, 0.0f));
}

TEST_F(HeightMapTerrainScene, TerrainCoversTheGroundSeenFromAbove) {
    // Looking straight down from above the peaks, the terrain fills the view.
    SceneA01S02& scene = Enter();
    scene.MainCamera->Transform->Position = glm::vec3(0.0f, 400.0f, 0.0f);
    scene.MainCamera->Front = glm::vec3(0.0f, -1.0f, -0.01f);
    RunFrame();
    RunFrame();  // the camera matrices lag one frame behind
    const std::vector<unsigned char> withTerrain = ReadFramePixels();
    scene.Objects.pop_back();
    RunFrame();
    const std::vector<unsigned char> skyOnly = ReadFramePixels();
    EXPECT_GT(ChangedShare(withTerrain, skyOnly), 0.5);
}

TEST_F(HeightMapTerrainScene, MissingHeightFileLeavesOnlyTheSky) {
    const Workspace workspace("scene_a01s02_missing");  // every resource but the height file

    Log::Capture log;
    SceneA01S02& scene = Enter();
    const std::string out = log.Out();
    EXPECT_NE(out.find("ERROR: Height map failed to load: Resources/Textures/Heightmap.raw\n"), std::string::npos)
        << out;
    EXPECT_EQ(scene.Objects.size(), 2u);
    EXPECT_EQ(dynamic_cast<const SMHeightMap*>(scene.Terrain->ObjectMesh.get()), nullptr);
    EXPECT_TRUE(scene.Labels.empty());
    EXPECT_FALSE(Registered(*scene.Lights, scene.TerrainShader));
    RunFrame();  // draws the sky, and nothing for the terrain
    ResetSceneGlobals();
}

}  // namespace
