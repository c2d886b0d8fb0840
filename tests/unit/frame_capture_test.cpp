/*
 * Checks the helpers behind a frame capture with fixed inputs and exact expected results. Pass and
 * target names become picture file names, float depths and colours become RGBA bytes, and pass
 * timings become CSV rows. The helpers meet in the CSV, whose picture column carries names in the
 * form the file name test expects. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/FrameCapture.h"

namespace {

// The index is padded to two digits, letters are lowered, and a run of other characters gives one
// hyphen with none at the end: "a / b  (c)" becomes "a-b-c".
TEST(CaptureFileName, NumbersThePassAndSpellsNamesAsFileNames) {
    const struct {
        int Index;
        const char* Pass;
        const char* Target;
        const char* Expected;
    } cases[] = {
        {1, "shadow depth", "", "01-shadow-depth.png"},
        {1, "shadow depth", "shadow map", "01-shadow-depth-shadow-map.png"},
        {3, "G-buffer", "albedo", "03-g-buffer-albedo.png"},
        {12, "a / b  (c)", "", "12-a-b-c.png"},
        {2, "off-screen world", "off-screen world", "02-off-screen-world-off-screen-world.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureFileName(c.Index, c.Pass, c.Target), c.Expected) << c.Pass;
}

TEST(DepthAsGrey, SpreadsTheUsedRangeFromBlackToWhiteAndLeavesClearedDepthWhite) {
    // The largest depth below 1.0 is 0.95, so the range is 0.9 to 0.95 and 0.925 gives 0.5 * 255 =
    // 127.5, rounded to 128.
    const std::vector<unsigned char> grey = DepthAsGrey({0.9f, 0.95f, 1.0f, 0.925f});
    ASSERT_EQ(grey.size(), 16u);
    EXPECT_EQ(grey[0], 0) << "nearest";
    EXPECT_EQ(grey[4], 255) << "farthest written";
    EXPECT_EQ(grey[8], 255) << "cleared";
    EXPECT_EQ(grey[12], 128) << "half way";
    EXPECT_EQ(grey[13], 128);
    EXPECT_EQ(grey[15], 255) << "opaque";
    // One depth only: nothing to spread, shown black against the cleared white.
    const std::vector<unsigned char> flat = DepthAsGrey({0.5f, 1.0f});
    EXPECT_EQ(flat[0], 0);
    EXPECT_EQ(flat[4], 255);
}

TEST(ColourAsBytes, KeepsUnitChannelsAndStretchesChannelsHoldingLargerData) {
    // Red and green lie in [0, 1]; blue holds positions from -50 to 150.
    const std::vector<unsigned char> bytes = ColourAsBytes({0.0f, 1.0f, -50.0f, 0.2f,  //
                                                            0.5f, 0.25f, 150.0f, 7.0f});
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255) << "alpha holds data: shown opaque";
    // Unit channels are scaled by 255 and rounded: 0.5 gives 127.5, so 128, and 0.25 gives 63.75,
    // so 64.
    EXPECT_EQ(bytes[4], 128);
    EXPECT_EQ(bytes[5], 64);
    EXPECT_EQ(bytes[6], 255);
}

TEST(FormatCaptureCsv, OneRowPerPassWithItsCountsAndPictureNotApplicableWhereUnknown) {
    // Pictures are numbered by their place in this list, so the second CSV row gets picture 01.
    std::vector<CapturedPass> captured(2);
    captured[0].Name = "shadow depth";
    captured[1].Name = "lit pass";
    const std::string csv = FormatCaptureCsv({{"update", 0.5},
                                              {"shadow depth", 12.25, {17, 528900, 4147200}},
                                              {"lit pass", 100.0, {13, std::nullopt, std::nullopt}}},
                                             captured);
    std::istringstream in(csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << csv;
    EXPECT_EQ(lines[0], "pass,ms,draws,primitives,fragments,fragments_per_pixel,picture");
    EXPECT_EQ(lines[1], "\"update\",0.500,0,n/a,n/a,n/a,") << "the application's pass has no picture";
    EXPECT_EQ(lines[2], "\"shadow depth\",12.250,17,528900,4147200,2.000,01-shadow-depth.png");
    EXPECT_EQ(lines[3], "\"lit pass\",100.000,13,n/a,n/a,n/a,02-lit-pass.png");
}

TEST(IsApplicationPass, OnlyThePassesTheApplicationNamesAroundAScenesOwn) {
    for (const char* name : {"update", "clear", "panel", "present", ""}) EXPECT_TRUE(IsApplicationPass(name)) << name;
    for (const char* name : {"scene", "labels", "objects", "shadow depth"})
        EXPECT_FALSE(IsApplicationPass(name)) << name;
}

}  // namespace
