#include <gtest/gtest.h>

#include "GlTestEnvironment.h"
#include "text/TextLabel.h"

namespace {

const std::string Font = "Resources/Fonts/ARIAL.ttf";

std::shared_ptr<TextLabel> MakeLabel(const std::string& text, glm::vec2 position = {-900.0f, -500.0f},
                                     const std::string& font = Font) {
    return std::make_shared<TextLabel>(text, font, glm::ivec2(0, 48), position, glm::vec3(1.0f), glm::vec2(1.0f));
}

// Lit pixels' extent in window coordinates: {minX, minY, maxX, maxY}, or all -1 when none.
std::array<int, 4> LitExtent(const std::vector<unsigned char>& rgba) {
    std::array<int, 4> e{-1, -1, -1, -1};
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (rgba[4 * static_cast<size_t>(y * 1920 + x)] > 128) {
                if (e[0] < 0 || x < e[0]) e[0] = x;
                if (e[1] < 0 || y < e[1]) e[1] = y;
                e[2] = std::max(e[2], x);
                e[3] = std::max(e[3], y);
            }
    return e;
}

std::vector<unsigned char> DrawAlone(TextLabel& label) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    label.Draw();
    return ReadFramePixels();
}

TEST(TextLabel, TitlePositionStartsSixtyPixelsInWithBaselineFortyUp) {
    auto label = MakeLabel("H");
    const auto extent = LitExtent(DrawAlone(*label));
    EXPECT_GE(extent[0], 60);
    EXPECT_LE(extent[0], 66) << "left bearing of H is a few pixels";
    EXPECT_NEAR(extent[1], 40, 1) << "H sits on the baseline";
    EXPECT_GT(extent[3] - extent[1], 25) << "48-pixel font";
}

TEST(TextLabel, BoundsEstimateUntilTheFirstDrawThenMeasured) {
    auto label = MakeLabel("Scene 1");
    EXPECT_EQ(label->GetBounds(), glm::vec4(-900.0f, -500.0f, 27.0f * 7, 35.0f));
    label->Draw();
    const glm::vec4 measured = label->GetBounds();
    EXPECT_GT(measured.z, 100.0f);
    EXPECT_LT(measured.z, 27.0f * 7);
    EXPECT_EQ(measured.w, 35.0f);

    label->Scale = {2.0f, 2.0f};
    label->Draw();
    EXPECT_FLOAT_EQ(label->GetBounds().z, 2.0f * measured.z);
    EXPECT_EQ(label->GetBounds().w, 35.0f) << "height is fixed whatever the scale";

    auto empty = MakeLabel("");
    empty->Draw();
    EXPECT_EQ(empty->GetBounds().z, 0.0f);
}

TEST(TextLabel, DrawingLeavesBlendingOffAndAlignmentOne) {
    auto label = MakeLabel("Blend");
    glEnable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    auto second = MakeLabel("x");
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    label->Draw();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST(TextLabel, MissingFontIsReportedAndTheLabelNeverDraws) {
    testing::internal::CaptureStdout();
    auto label = MakeLabel("Nothing", {-900.0f, -500.0f}, "Resources/Fonts/NoSuchFont.ttf");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Freetype Error: Filed to Load Font: Resources/Fonts/NoSuchFont.ttf\n");
    EXPECT_FALSE(label->Ready);
    const auto extent = LitExtent(DrawAlone(*label));
    EXPECT_EQ(extent[0], -1);
    EXPECT_EQ(label->GetBounds().z, 27.0f * 7) << "the estimate stays";
}

TEST(TextLabel, MarqueeScrollsWithinItsOwnExtent) {
    auto label = MakeLabel("Scroll Right  =>  ", {-800.0f, -200.0f});
    label->Draw();  // measure the width first
    const auto still = LitExtent(DrawAlone(*label));
    label->Marquee = true;
    label->ScrollPhase = 0.25f;
    const auto moved = LitExtent(DrawAlone(*label));
    const float minX = label->Position.x + 960.0f, maxX = minX + label->GetBounds().z;
    EXPECT_GE(moved[0], static_cast<int>(minX) - 1);
    EXPECT_LE(moved[2], static_cast<int>(maxX) + 1);
    // The trailing "=>  " wraps round to the front: text now starts further left or ends elsewhere.
    EXPECT_TRUE(moved[0] != still[0] || moved[2] != still[2]);
    label->ScrollPhase = 0.0f;
    EXPECT_EQ(LitExtent(DrawAlone(*label)), still) << "phase 0 is the resting position";
}

TEST(TextLabel, DestroyingALabelDeletesItsGlObjects) {
    GLuint texture = 0, vao = 0, buffer = 0;
    {
        auto label = MakeLabel("A");
        texture = label->Glyphs['A'].TextureId;
        vao = label->VertexArrayId;
        buffer = label->VertexBufferId;
        ASSERT_TRUE(glIsTexture(texture));
    }
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(buffer));
}

}  // namespace
