#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "app/Overlay.h"
#include "gpu/DrawCounter.h"

namespace {

std::shared_ptr<TextLabel> MakeLabel(const std::string& text, glm::vec2 position) {
    return std::make_shared<TextLabel>(text, "Resources/Fonts/ARIAL.ttf", glm::ivec2(0, 24), position, glm::vec3(1.0f),
                                       glm::vec2(1.0f));
}

// Lit pixels (any channel above 64) in a window-space rectangle of an RGBA frame.
int LitPixels(const std::vector<unsigned char>& rgba, int x0, int y0, int x1, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * 1920 + static_cast<size_t>(x)) * 4];
            if (p[0] > 64 || p[1] > 64 || p[2] > 64) ++lit;
        }
    return lit;
}

TEST(DrawCounter, CountsOneDrawPerLetterOfALabel) {
    auto label = MakeLabel("abcd", {0.0f, 0.0f});
    DrawCallCount = 0;
    label->Draw();
    EXPECT_EQ(DrawCallCount, 4u);
    label->Text = "ab";
    label->Draw();
    EXPECT_EQ(DrawCallCount, 6u);
}

TEST(SceneTitle, IsTheLabelAtTheTitlePositionWhereverItIsInTheList) {
    const std::vector<std::shared_ptr<TextLabel>> labels{MakeLabel("Bouncy", {100.0f, 100.0f}),
                                                         MakeLabel("Scene 4", {-900.0f, -500.0f})};
    EXPECT_EQ(SceneTitle(labels), "Scene 4");
    EXPECT_EQ(SceneTitle({labels[0]}), "");
}

// Shown, the overlay writes text at the top left over whatever the scene
// drew there, even in front of nearer depth; hidden, it draws nothing.
TEST(FrameOverlay, DrawsAtTheTopLeftOnlyWhenShownAndKeepsTheDepthTest) {
    FrameOverlay overlay;
    overlay.AddFrameTime(0.05);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(0.0);  // everything is behind what is already there
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    overlay.Draw(1, "Demo 3, Scene 1: Shadow Mapping", 17);
    EXPECT_EQ(LitPixels(ReadFramePixels(), 0, 940, 600, 1080), 0) << "hidden by default";

    overlay.Toggle();
    DrawCallCount = 0;
    overlay.Draw(1, "Demo 3, Scene 1: Shadow Mapping", 17);
    const std::vector<unsigned char> frame = ReadFramePixels();
    EXPECT_GT(LitPixels(frame, 0, 940, 600, 1080), 500) << "four lines of text at the top left";
    EXPECT_EQ(LitPixels(frame, 0, 0, 1920, 900), 0) << "nothing elsewhere";
    EXPECT_GT(DrawCallCount, 20u);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    overlay.Release();
}

}  // namespace
