/*
 * Checks the global draw counter against the letters of a label, and the choice of the scene title
 * by label position.
 */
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

TEST(DrawCounter, CountsOneDrawPerLetterOfALabel) {
    auto label = MakeLabel("abcd", {0.0f, 0.0f});
    // The counter is global and keeps adding up, so it starts from zero here; the second label
    // text brings it from 4 to 6.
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
    // With no label at the title position the answer is an empty string.
    EXPECT_EQ(SceneTitle({labels[0]}), "");
}

}  // namespace
