/*
 * Lays out short strings with a hand-made glyph map and compares quads, pen offsets and widths
 * with values worked out from the glyph metrics. Each layout test takes a fresh map, because
 * LayoutText can add entries to the one it is given. The last test checks the label projection on
 * its own.
 */
#include <gtest/gtest.h>

#include "text/TextLabel.h"

namespace {

// Two glyphs: 'A' 10x20 with bearing (1, 15), advance 12; space: empty bitmap, advance 7.
GlyphMap FakeGlyphs() {
    GlyphMap glyphs;
    glyphs['A'] = Glyph{1, {10, 20}, {1, 15}, 12};
    glyphs[' '] = Glyph{2, {0, 0}, {0, 0}, 7};
    return glyphs;
}

TEST(TextLayout, PenAdvancesByScaledAdvanceAndQuadsSitOnTheBaseline) {
    GlyphMap glyphs = FakeGlyphs();
    const TextLayout layout = LayoutText("A A", glyphs, {-900.0f, -500.0f}, {2.0f, 3.0f});
    ASSERT_EQ(layout.Quads.size(), 3u);
    const GlyphQuad& first = layout.Quads[0];
    // The pen starts at -900 and the bearing of 1 is scaled by 2, giving -898.
    EXPECT_FLOAT_EQ(first.X, -900.0f + 1.0f * 2.0f);
    EXPECT_FLOAT_EQ(first.Y, -500.0f - (20.0f - 15.0f) * 3.0f) << "descends below the baseline by size - bearing";
    EXPECT_FLOAT_EQ(first.W, 20.0f);
    EXPECT_FLOAT_EQ(first.H, 60.0f);
    // PenOffset counts from the start of the text: 12 * 2 = 24.
    EXPECT_FLOAT_EQ(layout.Quads[1].PenOffset, 24.0f);
    EXPECT_FLOAT_EQ(layout.Quads[1].W, 0.0f) << "space draws an empty quad";
    EXPECT_FLOAT_EQ(layout.Quads[2].PenOffset, 24.0f + 14.0f);
    EXPECT_FLOAT_EQ(layout.Width, 2.0f * (12 + 7 + 12));
}

TEST(TextLayout, EmptyTextAndNonAsciiBytesTakeNoSpace) {
    GlyphMap glyphs = FakeGlyphs();
    EXPECT_EQ(LayoutText("", glyphs, {0.0f, 0.0f}, {1.0f, 1.0f}).Width, 0.0f);
    // The literal is split because a hex escape takes in every hex digit that follows, so "\xA9A"
    // would be read as one escape.
    const TextLayout accented = LayoutText(
        "A\xC3\xA9"
        "A",
        glyphs, {0.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_EQ(accented.Width, 24.0f);
    EXPECT_EQ(accented.Quads[1].W, 0.0f);
    // The cast makes the key -61 whether or not plain char is signed. This count must come before
    // the operator[] below, which would insert the entry itself.
    EXPECT_EQ(glyphs.count(static_cast<signed char>('\xC3')), 1u) << "a zero glyph is entered";
    EXPECT_EQ(glyphs[static_cast<signed char>('\xC3')].TextureId, 0u);
}

TEST(TextLayout, ProjectionMapsLabelCoordinatesToTheWindow) {
    const glm::mat4 p = LabelProjection();
    EXPECT_FLOAT_EQ(p[0][0], 1.0f / 960.0f);
    EXPECT_FLOAT_EQ(p[1][1], 1.0f / 540.0f);
    // With the -1 below, this fixes the depth range at near 0, far 100: -2 / 100 = -0.02.
    EXPECT_FLOAT_EQ(p[2][2], -0.02f);
    EXPECT_FLOAT_EQ(p[3][2], -1.0f);
    const glm::vec4 corner = p * glm::vec4(-900.0f, -500.0f, 0.0f, 1.0f);
    // Undoes the mapping to -1..1 for a window 1920 wide: -900 / 960 + 1 = 0.0625, times 960 is
    // pixel 60.
    EXPECT_NEAR((corner.x + 1.0f) * 960.0f, 60.0f, 1e-3f);
    EXPECT_NEAR((corner.y + 1.0f) * 540.0f, 40.0f, 1e-3f);
}

}  // namespace
