#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>

#include "GlTestEnvironment.h"
#include "app/App.h"
#include "app/Scene.h"

namespace {

// Counts the frame loop's calls into the scene.
class CountingScene : public Scene {
public:
    void Update() override {
        Scene::Update();
        ++Updates;
    }
    void Render() override { ++Renders; }
    int Updates = 0;
    int Renders = 0;
};

int Polls = 0;
int ClosingPoll = 0;

// Stands in for the event poll: on the chosen poll an input event asks the
// window to close, as the Escape key does.
void PollThatClosesOnCue() {
    if (++Polls == ClosingPoll) glfwSetWindowShouldClose(MainWindow, GLFW_TRUE);
}

class FrameLoop : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ResetSceneGlobals(); }
    void TearDown() override {
        glfwSetWindowShouldClose(MainWindow, GLFW_FALSE);
        ResetSceneGlobals();
    }
};

// A close request delivered by the Nth poll ends the loop before that
// frame's update and render: N-1 frames, not N.
TEST_P(FrameLoop, CloseRequestFromThePollSkipsThatFrame) {
    auto scene = std::make_shared<CountingScene>();
    CurrentScene = scene;
    Polls = 0;
    ClosingPoll = GetParam();
    RunFrameLoop(PollThatClosesOnCue);
    EXPECT_EQ(Polls, ClosingPoll);
    EXPECT_EQ(scene->Updates, ClosingPoll - 1);
    EXPECT_EQ(scene->Renders, ClosingPoll - 1);
}

INSTANTIATE_TEST_SUITE_P(ClosingPoll, FrameLoop, ::testing::Values(1, 3));

TEST(FrameLoopClosed, AlreadyClosedWindowRunsNoFrame) {
    auto scene = std::make_shared<CountingScene>();
    CurrentScene = scene;
    Polls = 0;
    ClosingPoll = 0;
    glfwSetWindowShouldClose(MainWindow, GLFW_TRUE);
    RunFrameLoop(PollThatClosesOnCue);
    glfwSetWindowShouldClose(MainWindow, GLFW_FALSE);
    EXPECT_EQ(Polls, 0);
    EXPECT_EQ(scene->Updates, 0);
    ResetSceneGlobals();
}

}  // namespace
