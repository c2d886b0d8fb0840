// The panel's guide: every scene explains itself, names files that exist and
// offers viewpoints that move the camera, and "Start view" gives the start
// picture back exactly.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "Workspace.h"
#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneTable.h"
#include "gpu/Shader.h"

namespace fs = std::filesystem;

namespace {

// Every frame of these tests is drawn at this clock time, so two drawings of
// one pose are the same picture.
constexpr double PinnedTime = 30.0;

std::vector<unsigned char> FrameAtPinnedTime() {
    CurrentScene->SceneRenderer->CurrentTime = static_cast<float>(PinnedTime) - 1.0f / 60.0f;
    glfwSetTime(PinnedTime);
    RunFrame();
    return ReadFramePixels();
}

// Share of pixels whose colour moved by more than a few steps.
double ChangedShare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        if (d > 8) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

class GuideOfEveryScene : public SceneSwitch, public ::testing::WithParamInterface<int> {};

TEST_P(GuideOfEveryScene, ExplainsItsTechniqueAndNamesFilesThatExist) {
    const int id = GetParam();
    // Scene 8 writes its maps where it runs: into a workspace of the test's
    // own, left again before the files are looked up in the checkout.
    std::shared_ptr<Scene> scene;
    {
        const IsolatedWorkspace workspace("guide_files");
        scene = EnterScene<Scene>(id);
        fs::current_path(workspace.Previous);
    }
    ASSERT_NE(scene, nullptr);
    CurrentScene = scene;
    const SceneEntry& entry = *FindScene(id);
    EXPECT_STRNE(entry.Technique, "");
    const SceneGuide& guide = scene->GuideText();
    EXPECT_GT(guide.HowItWorks.size(), 200u) << "a few sentences on how " << entry.Technique << " works";
    EXPECT_GE(guide.Tries.size(), 3u);
    EXPECT_LE(guide.Tries.size(), 5u);
    EXPECT_GE(guide.Viewpoints.size(), 1u);
    std::set<std::string> names{"Start view"};
    for (const Viewpoint& viewpoint : guide.Viewpoints)
        EXPECT_TRUE(names.insert(viewpoint.Name).second) << viewpoint.Name << " named twice";

    const fs::path classFile = fs::path("src/scenes") / (std::string(entry.ClassName) + ".cpp");
    EXPECT_TRUE(fs::is_regular_file(classFile)) << classFile;
    const std::vector<SourceNote> shaders = Scene::ShaderFiles();
    ASSERT_FALSE(shaders.empty());
    for (const SourceNote& note : shaders) {
        EXPECT_TRUE(fs::is_regular_file(note.Path)) << note.Path;
        EXPECT_FALSE(note.Role.empty()) << note.Path << " starts without a comment saying what it does";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GuideOfEveryScene, ::testing::Range(0, SceneCount()),
                         [](const auto& row) { return "Scene" + std::to_string(row.param); });

// The files a scene's programs were built from are the scene's own: scene 6's
// outline has its own stage, which no other scene of the table uses.
TEST_F(SceneSwitch, WhereTheCodeIsFollowsTheSceneShown) {
    auto has = [](const std::string& path) {
        for (const SourceNote& note : Scene::ShaderFiles())
            if (note.Path == path) return true;
        return false;
    };
    EnterScene<Scene>(6);
    EXPECT_TRUE(has("shaders/StencilOutline.fs"));
    ResetSceneGlobals();
    EnterScene<Scene>(7);
    EXPECT_FALSE(has("shaders/StencilOutline.fs"));
    EXPECT_TRUE(has("shaders/Terrain.fs"));
    EXPECT_TRUE(has("shaders/TerrainGround.glsl")) << "the shared parts a stage includes are listed too";
}

class ViewpointOfScene : public SceneSwitch, public ::testing::WithParamInterface<int> {};

// The scenes whose start views hide their technique most. A viewpoint puts
// the camera where it says and shows another picture; "Start view" puts
// back the exact view the scene started with, the one its reference picture
// is drawn from.
TEST_P(ViewpointOfScene, MovesTheCameraAndStartViewPutsTheStartViewBack) {
    // Scene 8 writes its maps where it runs: into a workspace of the test's own.
    const IsolatedWorkspace workspace("guide_viewpoints");
    std::shared_ptr<Scene> scene = EnterScene<Scene>(GetParam());
    ASSERT_NE(scene, nullptr);
    const std::vector<unsigned char> start = FrameAtPinnedTime();
    const glm::mat4 startView = scene->MainCamera->View;

    for (const Viewpoint& viewpoint : scene->GuideText().Viewpoints) {
        scene->GoTo(viewpoint);
        EXPECT_EQ(scene->MainCamera->Transform->Position, viewpoint.Eye) << viewpoint.Name;
        const std::vector<unsigned char> moved = FrameAtPinnedTime();
        EXPECT_GT(ChangedShare(start, moved), 0.3) << viewpoint.Name << " shows much the start view's picture";
    }

    scene->GoToStartView();
    scene->MainCamera->UpdateMatrices();
    EXPECT_EQ(scene->MainCamera->View, startView) << "Start view does not put the start view back";
    const std::vector<unsigned char> again = FrameAtPinnedTime();
    // The same pose at the same clock: what differs is only what moves frame
    // by frame (the turning gun, the particles).
    EXPECT_LT(ChangedShare(start, again), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ViewpointOfScene, ::testing::Values(1, 7, 8),
                         [](const auto& row) { return "Scene" + std::to_string(row.param); });

}  // namespace
