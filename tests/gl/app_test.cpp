#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "Workspace.h"
#include "app/App.h"
#include "app/Overlay.h"
#include "app/Panel.h"
#include "app/PanelInput.h"
#include "app/Scene.h"
#include "scenes/SceneA03S02.h"
#include "scenes/SceneA03S03.h"
#include "scenes/SceneFactory.h"

namespace {

// Scenes are switched in a workspace of their own: entering scene 8 writes a
// new height map and a noise picture, which must not land in the checkout.
class SceneSwitching : public SceneSwitch {
    IsolatedWorkspace Space{"app_scene_switching"};
};

TEST_F(SceneSwitching, FirstCallSwitchesEvenToSceneZeroAndSetsTheId) {
    ASSERT_EQ(CurrentSceneId, SceneCount()) << "one past the last id: no scene shown yet";
    ChangeScene(0);
    EXPECT_EQ(CurrentSceneId, 0);
    ASSERT_NE(CurrentScene, nullptr);
    EXPECT_EQ(RetiredScene, nullptr);
}

TEST_F(SceneSwitching, SameIdAndOutOfRangeIdsChangeNothing) {
    ChangeScene(2);
    const std::shared_ptr<Scene> shown = CurrentScene;
    shown->MainCamera->Transform->Position.x = 42.0f;
    for (int id : {2, -1, SceneCount(), SceneCount() + 1, -2147483647 - 1}) {
        ChangeScene(id);
        EXPECT_EQ(CurrentScene, shown) << id;
        EXPECT_EQ(CurrentSceneId, 2) << id;
        EXPECT_EQ(RetiredScene, nullptr) << id;
    }
    EXPECT_EQ(CurrentScene->MainCamera->Transform->Position.x, 42.0f) << "not rebuilt";
}

TEST_F(SceneSwitching, OldSceneLivesUntilTheFrameReleasesIt) {
    ChangeScene(2);
    std::weak_ptr<Scene> old = CurrentScene;
    std::weak_ptr<Controller> oldController = CurrentScene->InputController;
    ChangeScene(3);
    EXPECT_NE(std::dynamic_pointer_cast<SceneA03S03>(CurrentScene), nullptr);
    EXPECT_FALSE(old.expired()) << "retired, still alive after the switch";
    EXPECT_EQ(RetiredScene, old.lock());
    RunFrame();
    EXPECT_TRUE(old.expired()) << "released by the frame after Update";
    EXPECT_TRUE(oldController.expired());
    EXPECT_EQ(RetiredScene, nullptr);
}

// Pixels black in `first` that `later` shows lit, as a share of the frame.
double ShareBlackOnlyIn(const std::vector<unsigned char>& first, const std::vector<unsigned char>& later) {
    size_t count = 0;
    for (size_t i = 0; i < first.size(); i += 4)
        count += (first[i] | first[i + 1] | first[i + 2]) < 8 && (later[i] | later[i + 1] | later[i + 2]) >= 8;
    return static_cast<double>(count) / static_cast<double>(first.size() / 4);
}

TEST_F(SceneSwitching, EverySceneIdBuildsItsClassAndBindsItsController) {
    for (const SceneEntry& row : SceneTable()) {
        ChangeScene(row.Id);
        // The frame of the switch draws the new scene before its first
        // Update: with its camera matrices already set, it shows what the
        // next frame shows instead of a black window.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        CurrentScene->Render();
        const std::vector<unsigned char> first = ReadFramePixels();
        ASSERT_EQ(CurrentSceneId, row.Id);
        // Mangled names hold the class name as written ("11SceneTesting").
        EXPECT_NE(std::string(typeid(*CurrentScene).name()).find(row.ClassName), std::string::npos)
            << row.Id << " built " << typeid(*CurrentScene).name();
        EXPECT_EQ(KeyCallbacks.count(CurrentScene->InputController), 1u) << row.Id;
        EXPECT_NE(SceneTitle(CurrentScene->Labels), "") << row.Id << " has no title at the title position";
        RunFrame();
        EXPECT_LT(ShareBlackOnlyIn(first, ReadFramePixels()), 0.05) << row.Id << ": the first frame is black";
    }
}

// The title each scene shows: fixed texts, kept exactly.
struct TitleCase {
    int Id;
    const char* Title;
};

class SceneTitles : public SceneSwitching, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(SceneTitles, SceneShowsItsTitle) {
    ChangeScene(GetParam().Id);
    ASSERT_EQ(CurrentSceneId, GetParam().Id);
    EXPECT_EQ(SceneTitle(CurrentScene->Labels), GetParam().Title);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneTitles,
                         ::testing::Values(TitleCase{0, "Testing Scene"},
                                           TitleCase{1, "Demo 3, Scene 1: Shadow Mapping"},
                                           TitleCase{2, "Demo 3, Scene 2: CPU Particles"},
                                           TitleCase{3, "Demo 3, Scene 3: GPU Particles"},
                                           TitleCase{4, "Demo 3, Scene 4: Deferred Rendering"},
                                           TitleCase{5, "Demo 2, Scene 3: Frame Buffer"}, TitleCase{6, "Scene 1"},
                                           TitleCase{7, "Scene 2"}, TitleCase{8, "Scene 3"}, TitleCase{9, "Scene 4"}),
                         [](const auto& row) { return "Scene" + std::to_string(row.param.Id); });

TEST_F(SceneSwitching, ADigitTappedBetweenFramesSwitchesOnTheNextFrame) {
    ChangeScene(2);
    // Press and release both arrive in one event poll: the key is up again
    // by the time the frame's Update polls it.
    DispatchKey(MainWindow, GLFW_KEY_7, 0, GLFW_PRESS, 0);
    DispatchKey(MainWindow, GLFW_KEY_7, 0, GLFW_RELEASE, 0);
    DispatchKey(MainWindow, GLFW_KEY_3, 0, GLFW_PRESS, 0);
    DispatchKey(MainWindow, GLFW_KEY_3, 0, GLFW_RELEASE, 0);
    ASSERT_EQ(CurrentSceneId, 2) << "taps are applied in Update, not in the callback";
    RunFrame();
    EXPECT_EQ(CurrentSceneId, 3) << "the lowest tapped digit wins";
    RunFrame();
    EXPECT_EQ(CurrentSceneId, 3) << "the other tap died with the controller that saw it";
}

TEST_F(SceneSwitching, NewRendererRestoresCulling) {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    ChangeScene(2);
    GLint front = 0;
    glGetIntegerv(GL_FRONT_FACE, &front);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(front, GL_CCW);
}

// Hiding the panel (F1) while its pointer is free gives the pointer back to
// the scene, pinned and hidden as it was, and every key to the scene.
TEST(PanelHidden, WithThePointerFreeGivesTheCursorAndTheKeysBack) {
    glfwSetInputMode(MainWindow, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.TogglePointer(MainWindow);
    ASSERT_TRUE(panel.InputState().PointerFree);
    ASSERT_EQ(glfwGetInputMode(MainWindow, GLFW_CURSOR), GLFW_CURSOR_NORMAL);

    panel.Toggle(MainWindow);
    const PanelInputState& state = panel.InputState();
    EXPECT_FALSE(state.Shown);
    EXPECT_FALSE(state.PointerFree);
    EXPECT_FALSE(state.WantsKeyboard);
    EXPECT_EQ(glfwGetInputMode(MainWindow, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_TRUE(SceneKeysLive(state));
    for (int key : {GLFW_KEY_W, GLFW_KEY_C, GLFW_KEY_1}) {
        const InputRoute route = RouteKey(state, key);
        EXPECT_TRUE(route.Scene && !route.Panel) << "key " << key;
    }
    const InputRoute cursor = RouteCursor(state);
    EXPECT_TRUE(cursor.Scene && !cursor.Panel);
    panel.Release();
}

TEST(FrameClock, UpdateMeasuresSecondsBetweenCalls) {
    Renderer clock;
    EXPECT_EQ(clock.DeltaTime, 0.0f);
    const float start = clock.CurrentTime;
    glfwSetTime(static_cast<double>(start) + 0.25);
    clock.Tick();
    EXPECT_NEAR(clock.DeltaTime, 0.25f, 1e-3f);
    EXPECT_NEAR(clock.CurrentTime, start + 0.25f, 1e-3f);
}

}  // namespace
