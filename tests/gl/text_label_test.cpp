/*
 * Checks text labels by drawing them into the 1920 x 1080 test window and reading back pixels, GL
 * state and uniforms. Most tests build a label with one helper, draw it on a cleared frame and
 * reduce the pixels to the extent of the lit ones. Labels of the same font and size share glyph
 * textures that go when the last such label dies, so the tests of sharing and deletion depend on
 * the scopes their labels live in. A label's width is measured by drawing it, which is why several
 * tests draw once before they look at bounds or scrolling.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GlTestEnvironment.h"
#include "core/Log.h"
#include "gpu/Shader.h"
#include "text/TextLabel.h"

namespace {

const std::string Font = "Resources/Fonts/ARIAL.ttf";

// Positions count from the window's centre with y upwards: the default (-900, -500) lands at pixel
// (-900 + 960, -500 + 540) = (60, 40). The font size (0, 48) leaves the width to follow the
// height.
std::shared_ptr<TextLabel> MakeLabel(const std::string& text, glm::vec2 position = {-900.0f, -500.0f},
                                     const std::string& font = Font) {
    return std::make_shared<TextLabel>(text, font, glm::ivec2(0, 48), position, glm::vec3(1.0f), glm::vec2(1.0f));
}

// Lit pixels' extent in window coordinates: {minX, minY, maxX, maxY}, or all -1 when none.
std::array<int, 4> LitExtent(const std::vector<unsigned char>& rgba) {
    // A pixel is lit when its red channel is above 128, so faint glyph edges do not widen the
    // extent. Row 0 is the bottom of the window, as glReadPixels delivers it, so minY is the
    // lowest lit row.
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

// Clears to black first, so that whatever is lit afterwards was drawn by this label and not by an
// earlier one.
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

// Before a draw the width is an estimate of 27 per character, here 27 * 7 = 189. Drawing replaces
// it with the measured width, which follows the scale, while the height stays 35.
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
    // Both states are set to the opposite of what is expected, so the test fails if the label
    // merely leaves them as they were.
    glEnable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The first label already holds the glyph set for this font and size, so the alignment must
    // return to 1 even when a label is built on a shared set.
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
    // The capture has to exist before the label is built, because the message is logged during
    // construction. It is compared in full, newline included.
    Log::Capture log;
    auto label = MakeLabel("Nothing", {-900.0f, -500.0f}, "Resources/Fonts/NoSuchFont.ttf");
    EXPECT_EQ(log.Out(), "Freetype Error: Filed to Load Font: Resources/Fonts/NoSuchFont.ttf\n");
    EXPECT_FALSE(label->Ready);
    const auto extent = LitExtent(DrawAlone(*label));
    EXPECT_EQ(extent[0], -1);
    // "Nothing" has seven letters, so the estimate is 27 * 7 = 189; a draw without glyphs must not
    // replace it with a measured width.
    EXPECT_EQ(label->GetBounds().z, 27.0f * 7) << "the estimate stays";
}

TEST(TextLabel, MarqueeScrollsWithinItsOwnExtent) {
    auto label = MakeLabel("Scroll Right  =>  ", {-800.0f, -200.0f});
    label->Draw();  // measure the width first
    const auto still = LitExtent(DrawAlone(*label));
    label->Marquee = true;
    label->ScrollPhase = 0.25f;
    const auto moved = LitExtent(DrawAlone(*label));
    // The label's span in window pixels: -800 + 960 = 160 on the left, plus the measured width on
    // the right. The checks below allow one pixel of rounding at either end.
    const float minX = label->Position.x + 960.0f, maxX = minX + label->GetBounds().z;
    EXPECT_GE(moved[0], static_cast<int>(minX) - 1);
    EXPECT_LE(moved[2], static_cast<int>(maxX) + 1);
    // The trailing "=>  " wraps round to the front: text now starts further left or ends elsewhere.
    EXPECT_TRUE(moved[0] != still[0] || moved[2] != still[2]);
    label->ScrollPhase = 0.0f;
    EXPECT_EQ(LitExtent(DrawAlone(*label)), still) << "phase 0 is the resting position";
}

TEST(GlyphSets, SharedPerFontAndSizeAndReleasedWithTheLastLabel) {
    // Declared outside the block so that the texture name can still be queried after the labels
    // that owned it are gone.
    GLuint shared = 0;
    {
        auto first = MakeLabel("A");
        auto second = MakeLabel("AB", {0.0f, 0.0f});
        auto smaller = std::make_shared<TextLabel>("A", Font, glm::ivec2(24, 24), glm::vec2(0.0f), glm::vec3(1.0f),
                                                   glm::vec2(1.0f));
        auto sameSizeSpelledOut = std::make_shared<TextLabel>("A", Font, glm::ivec2(48, 48), glm::vec2(0.0f),
                                                              glm::vec3(1.0f), glm::vec2(1.0f));
        shared = first->Glyphs['A'].TextureId;
        EXPECT_EQ(second->Glyphs['A'].TextureId, shared) << "same font and size: one set of textures";
        EXPECT_EQ(sameSizeSpelledOut->Glyphs['A'].TextureId, shared) << "width 0 means the height";
        EXPECT_NE(smaller->Glyphs['A'].TextureId, shared) << "another size is another set";
        // Two labels of the same font and size remain, so dropping the first one must not delete
        // the textures.
        first.reset();
        EXPECT_TRUE(glIsTexture(shared)) << "still used by the other labels";
        // This label starts at x = 0, the window's centre, so its lit pixels must reach beyond
        // column 960.
        const auto drawn = LitExtent(DrawAlone(*second));
        EXPECT_GT(drawn[2], 960) << "the remaining label still draws";
    }
    EXPECT_FALSE(glIsTexture(shared)) << "the last label took the set with it";
    auto again = MakeLabel("A");
    EXPECT_TRUE(glIsTexture(again->Glyphs['A'].TextureId)) << "a later label gets a fresh set";
}

TEST(GlyphSets, ALabelDrawsTheSameWhetherItsSetIsNewOrShared) {
    std::vector<unsigned char> alone;
    {
        // This label dies at the end of the block and its glyph set with it, so the labels below
        // start from a new set.
        auto label = MakeLabel("Shared glyphs", {-300.0f, 0.0f});
        alone = DrawAlone(*label);
    }
    // Built before the label under test, so that label finds the set already made. What this one
    // draws is wiped by the clear in DrawAlone.
    auto other = MakeLabel("glyphs Shared");
    auto label = MakeLabel("Shared glyphs", {-300.0f, 0.0f});
    other->Draw();  // leaves its glyphs bound and its uniforms set in its own program
    EXPECT_EQ(DrawAlone(*label), alone);
}

// The uniforms that are the same for every letter are sent once per label,
// and again only when they change: a change between two draws must reach
// the program.
struct LabelChange {
    const char* Name;
    std::function<void(TextLabel&)> Change;
    const char* Uniform;
    // Called after the last draw, so a row can compute its value from the label's newly measured
    // bounds.
    std::function<float(const TextLabel&)> Expected;
    // Selects the integer query and an exact comparison; other rows are read as float.
    bool IsInt = false;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// its raw bytes.
void PrintTo(const LabelChange& c, std::ostream* os) { *os << c.Name; }

class LabelUniforms : public ::testing::TestWithParam<LabelChange> {};

TEST_P(LabelUniforms, AChangeBetweenDrawsReachesTheProgram) {
    auto label = MakeLabel("Marquee", {-800.0f, -200.0f});
    label->Marquee = true;
    label->ScrollPhase = 0.5f;
    // The first draw measures the width and the second sends it, so the program holds settled
    // values before the change is made.
    label->Draw();
    label->Draw();  // the measured width is in use from here on
    GetParam().Change(*label);
    label->Draw();
    const Shader& shader = *label->TextShader;
    const float expected = GetParam().Expected(*label);
    if (GetParam().IsInt)
        EXPECT_EQ(UniformInt(shader, GetParam().Uniform), static_cast<int>(expected));
    else
        EXPECT_FLOAT_EQ(UniformFloat(shader, GetParam().Uniform), expected);
}

// Each row makes one change and gives the uniform that must follow it. Moving to x = -700, for
// example, must send -700 + 960 = 260 as MinX. The row names become part of the test names, so
// they must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Changes, LabelUniforms,
    ::testing::Values(LabelChange{"ScrollPhase", [](TextLabel& l) { l.ScrollPhase = 0.75f; }, "T",
                                  [](const TextLabel&) { return 0.75f; }},
                      LabelChange{"MarqueeOff", [](TextLabel& l) { l.Marquee = false; }, "Marquee",
                                  [](const TextLabel&) { return 0.0f; }, true},
                      LabelChange{"MovedRight", [](TextLabel& l) { l.Position.x = -700.0f; }, "MinX",
                                  [](const TextLabel&) { return 260.0f; }},
                      LabelChange{"DoubleWidth",
                                  [](TextLabel& l) {
                                      l.Scale = {2.0f, 2.0f};
                                      // The test's own draw after this one sends the width
                                      // measured here.
                                      l.Draw();  // measures the new width
                                  },
                                  "Width", [](const TextLabel& l) { return l.GetBounds().z; }},
                      LabelChange{"DoubleWidthRightEnd",
                                  [](TextLabel& l) {
                                      l.Scale = {2.0f, 2.0f};
                                      l.Draw();
                                  },
                                  "MaxX", [](const TextLabel& l) { return l.GetBounds().z - 800.0f + 960.0f; }}),
    [](const ::testing::TestParamInfo<LabelChange>& row) { return std::string(row.param.Name); });

TEST(TextLabel, DestroyingALabelDeletesItsGlObjects) {
    GLuint texture = 0, vao = 0, buffer = 0;
    {
        auto label = MakeLabel("A");
        // The names are copied out because the label is gone when they are checked. No other label
        // of this font and size may be alive here, or the shared texture would survive.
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

namespace {

// The same label drawn plain and outlined over one flat background colour.
struct OutlinedPair {
    std::vector<unsigned char> Plain, Outlined;
};

OutlinedPair DrawOver(glm::vec3 background) {
    OutlinedPair pair;
    for (bool outlined : {false, true}) {
        // A new label for each pass, so nothing kept by the plain one can reach the outlined one.
        auto label = MakeLabel("Winter Title");
        label->Outlined = outlined;
        glClearColor(background.r, background.g, background.b, 1.0f);
        // The second of two frames: what the label keeps from one draw to
        // the next must not change the picture.
        for (int frame = 0; frame < 2; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            label->Draw();
        }
        (outlined ? pair.Outlined : pair.Plain) = ReadFramePixels();
    }
    // Puts black back, since the clear colour is context state that later tests would inherit.
    glClearColor(0, 0, 0, 1);
    return pair;
}

TEST(TitleOutline, DarkensOnlyABackgroundBrighterThanItsShadeAndKeepsTheGlyphsWhite) {
    // Rounded to the nearest 8-bit level, to compare with the bytes read back.
    const int shade = static_cast<int>(TextLabel::OutlineShade * 255.0f + 0.5f);
    struct Row {
        const char* Name;
        glm::vec3 Background;
        bool Rimmed;  // a dark rim must appear around the glyphs
    } rows[] = {
        {"night", glm::vec3(0.05f), false},
        {"a background under the shade", glm::vec3(TextLabel::OutlineShade - 0.05f), false},
        {"snow", glm::vec3(0.95f), true},
        {"white", glm::vec3(1.0f), true},
    };
    for (const Row& row : rows) {
        const OutlinedPair pair = DrawOver(row.Background);
        size_t changed = 0, rim = 0, white = 0;
        // The backgrounds are grey, so the red channel alone is compared.
        for (size_t i = 0; i < pair.Plain.size(); i += 4) {
            const int plain = pair.Plain[i], outlined = pair.Outlined[i];
            changed += plain != outlined;
            // A rim pixel is at most one level above the shade when outlined and was more than ten
            // levels above it when plain, so rounding alone cannot produce one.
            rim += outlined <= shade + 1 && plain > shade + 10;
            white += outlined > 250 && plain > 250;
        }
        if (row.Rimmed) {
            EXPECT_GT(rim, 1000u) << row.Name << ": the rim darkens the background beside the glyphs to the shade";
        } else {
            EXPECT_EQ(changed, 0u) << row.Name << ": a background darker than the shade keeps every pixel";
        }
        // On the dark rows the background is far below 250, so pixels white in both frames belong
        // to the glyphs.
        if (row.Background.r < 0.9f) {
            EXPECT_GT(white, 1000u) << row.Name << ": the glyphs stay white";
        } else {
            size_t glyph = 0;
            for (size_t i = 0; i < pair.Outlined.size(); i += 4) glyph += pair.Outlined[i] > 250;
            EXPECT_GT(glyph, 1000u) << row.Name << ": the glyphs stay white inside their rim";
        }
    }
}

}  // namespace
