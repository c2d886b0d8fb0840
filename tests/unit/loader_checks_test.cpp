// The checks the loaders make before anything reaches the GL: OBJ text,
// cube-face sizes, image sizes, height files.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/TemporaryFolder.h"
#include "../support/TestFiles.h"
#include "gpu/ImageFile.h"
#include "mesh/Model.h"
#include "terrain/HeightMap.h"
#include "text/TextLabel.h"

namespace fs = std::filesystem;

namespace {

struct ObjCase {
    std::string Name;
    std::string Obj;
    bool Ok;
    size_t Corners;       // flattened vertices when Ok
    std::string Message;  // substring of Error (rejected) or Warning (accepted)
};

// GoogleTest prints a failing parameter through this operator; without it the report would not
// show the case by name.
std::ostream& operator<<(std::ostream& out, const ObjCase& c) { return out << c.Name; }

class ObjText : public ::testing::TestWithParam<ObjCase> {};

// Each flattened corner takes 8 floats, so one triangle gives 24. A rejected text must leave no
// vertices behind, so that half a mesh cannot be mistaken for a whole one.
TEST_P(ObjText, IsFlattenedOrRejectedWithAReason) {
    const ObjCase& c = GetParam();
    const ObjParse result = ParseObjText(c.Obj, "", "test.obj");
    ASSERT_EQ(result.Ok, c.Ok) << result.Error << result.Warning;
    if (c.Ok) {
        EXPECT_EQ(result.Contents.Vertices.size(), c.Corners * 8);
        for (const float value : result.Contents.Vertices) EXPECT_TRUE(std::isfinite(value));
        EXPECT_NE(result.Warning.find(c.Message), std::string::npos) << result.Warning;
    } else {
        EXPECT_NE(result.Error.find(c.Message), std::string::npos) << result.Error;
        EXPECT_TRUE(result.Contents.Vertices.empty());
    }
}

// Builds one face with its corners evenly spaced on the unit circle. OBJ indices start at 1, hence
// the second loop's range: Polygon(4) ends in "f 1 2 3 4".
std::string Polygon(int corners) {
    std::string text;
    for (int k = 0; k < corners; ++k) {
        const double angle = 6.283185307179586 * k / corners;
        text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    }
    text += "f";
    for (int k = 1; k <= corners; ++k) text += " " + std::to_string(k);
    return text + "\n";
}

// Positions only, no face: each case appends its own. The valid position indices are then 1 to 3,
// or -3 to -1 counted back from the last vertex.
const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// With three vertices, -3 is the first one and -4 falls before it. A face of n corners becomes n -
// 2 triangles, so 300 corners give 298 triangles, 894 flattened corners and 7152 floats. 1e999
// does not fit a double; both such numbers become 0 and the warning counts them. A text cut off
// inside a vertex still loads if no face needs that vertex, while a face naming vertices that
// never arrived rejects the whole text. GoogleTest accepts only letters, digits and underscores in
// the names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ObjText,
    ::testing::Values(
        ObjCase{"IndexPastTheEnd", Triangle + "f 1 2 4\n", false, 0, "face index out of range in test.obj"},
        ObjCase{"RelativeIndexBeforeTheStart", Triangle + "f -1 -2 -4\n", false, 0, "face index out of range"},
        ObjCase{"RelativeIndices", Triangle + "f -3 -2 -1\n", true, 3, ""},
        ObjCase{"TexCoordIndexPastTheEnd", Triangle + "vt 0 0\nf 1/1 2/2 3/1\n", false, 0, "face index out of range"},
        ObjCase{"NormalIndexPastTheEnd", Triangle + "vn 0 0 1\nf 1//1 2//1 3//2\n", false, 0, "out of range"},
        ObjCase{"OverflowingCoordinates", "v 1e999 -1e999 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true, 3,
                "2 non-finite number(s) replaced by 0 in test.obj"},
        ObjCase{"FaceOf300Corners", Polygon(300), true, 298 * 3, ""},
        ObjCase{"DeclaresMillionsButIsTruncated",
                "# 5000000 vertices\n" + Triangle + "f 1 2 3\nf 4999998 4999999 5000000\nv 0.5 0.", false, 0,
                "face index out of range"},
        ObjCase{"TruncatedInAVertex", Triangle + "f 1 2 3\nv 0.5 0.", true, 3, ""}, ObjCase{"Empty", "", true, 0, ""}),
    [](const ::testing::TestParamInfo<ObjCase>& row) { return row.param.Name; });

// The face uses material b, yet the map of a is expected: the order in the material text decides,
// not which material the faces use.
TEST(ObjText, MaterialTextGivesTheFirstDiffuseMap) {
    const ObjParse result = ParseObjText("mtllib m.mtl\n" + Triangle + "usemtl b\nf 1 2 3\n",
                                         "newmtl a\nmap_Kd first.png\nnewmtl b\nmap_Kd second.png\n", "test.obj");
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Contents.FirstDiffuseMap, "first.png");
}

// Sizes and Problems run in parallel, one entry per face; an empty problem means nothing is
// reported for that face.
struct CubeCase {
    std::string Name;
    std::vector<std::pair<int, int>> Sizes;
    int Side;
    std::vector<std::string> Problems;
};

std::ostream& operator<<(std::ostream& out, const CubeCase& c) { return out << c.Name; }

class CubeFaces : public ::testing::TestWithParam<CubeCase> {};

TEST_P(CubeFaces, EveryBadFaceIsNamedWithItsFault) {
    const CubeFaceCheck check = CheckCubeFaces(GetParam().Sizes, 8192);
    EXPECT_EQ(check.Side, GetParam().Side);
    EXPECT_EQ(check.Problems, GetParam().Problems);
}

const std::pair<int, int> S512{512, 512};

// The expected side is the one most faces share, not that of the first face: with one face of 1024
// and five of 512, the side is 512 and the 1024 face is at fault. A face of 0x0 stands for one
// that did not load and gets no message here. When every face is over the limit no side is left,
// so it is 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CubeFaces,
    ::testing::Values(
        CubeCase{"AllAlike", {S512, S512, S512, S512, S512, S512}, 512, {"", "", "", "", "", ""}},
        CubeCase{"OneSmaller",
                 {S512, {256, 256}, S512, S512, S512, S512},
                 512,
                 {"", "has the wrong size (256x256, the other faces are 512x512)", "", "", "", ""}},
        CubeCase{"FirstFaceIsTheOddOne",
                 {{1024, 1024}, S512, S512, S512, S512, S512},
                 512,
                 {"has the wrong size (1024x1024, the other faces are 512x512)", "", "", "", "", ""}},
        CubeCase{"NotSquare",
                 {S512, S512, {512, 256}, S512, S512, S512},
                 512,
                 {"", "", "is not square (512x256)", "", "", ""}},
        CubeCase{"MissingFaceIsLeftToTheCaller", {S512, {0, 0}, S512, S512, S512, S512}, 512, {"", "", "", "", "", ""}},
        CubeCase{"TooLarge",
                 {{16384, 16384}, {16384, 16384}, {16384, 16384}, {16384, 16384}, {16384, 16384}, {16384, 16384}},
                 0,
                 std::vector<std::string>(6, "is too large (16384x16384, the limit is 8192)")}),
    [](const ::testing::TestParamInfo<CubeCase>& row) { return row.param.Name; });

class Images : public ::testing::Test {
protected:
    std::string PngHeader(const std::string& name, unsigned width, unsigned height) {
        const std::string bytes = PngHeaderBytes(width, height, 2);
        const fs::path path = Dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Must stay above Dir: members are initialised in the order of declaration, and Dir reads the
    // folder's path.
    const TemporaryFolder Folder{"loader-checks"};
    const fs::path Dir = Folder.Path();
};

// The image is reset between calls, so that a size left by an earlier call cannot satisfy the
// checks of the next one.
TEST_F(Images, SizesBeyondTheBoundsAreRefusedBeforeDecoding) {
    DecodedImage image;
    // Within the decoder's own limit, outside ours.
    EXPECT_EQ(DecodeImage(PngHeader("wide.png", 16384, 4), true, 8192, image), DecodeResult::TooLarge);
    EXPECT_EQ(image.Width, 16384);
    EXPECT_TRUE(image.Pixels.empty());
    // Over the decoder's gigabyte: the size still comes from the header.
    image = DecodedImage{};
    EXPECT_EQ(DecodeImage(PngHeader("huge.png", 20000, 20000), true, 8192, image), DecodeResult::TooLarge);
    EXPECT_EQ(image.Width, 20000);
    EXPECT_EQ(image.Height, 20000);
    // Every side within bounds, but too many texels.
    image = DecodedImage{};
    // Both sides equal the limit of 8192, which is allowed; it is the product, 67108864 texels,
    // that is refused.
    EXPECT_EQ(DecodeImage(PngHeader("square.png", 8192, 8192), true, 8192, image), DecodeResult::TooLarge);
    // A side the GL refuses on its own.
    image = DecodedImage{};
    // The limit is an argument: 2048 passes under 8192 but not under the 1024 given here.
    EXPECT_EQ(DecodeImage(PngHeader("gl.png", 2048, 2), true, 1024, image), DecodeResult::TooLarge);
}

TEST_F(Images, OneAndTwoChannelImagesAreExpandedToRgbAndRgba) {
    const unsigned char grey[4] = {10, 20, 30, 40}, greyAlpha[8] = {10, 1, 20, 2, 30, 3, 40, 4};
    // The last argument is the row stride in bytes: 2 pixels of one channel take 2, and of two
    // channels 4.
    ASSERT_TRUE(stbi_write_png((Dir / "g.png").c_str(), 2, 2, 1, grey, 2));
    ASSERT_TRUE(stbi_write_png((Dir / "ga.png").c_str(), 2, 2, 2, greyAlpha, 4));
    DecodedImage image;
    ASSERT_EQ(DecodeImage((Dir / "g.png").string(), false, 8192, image), DecodeResult::Ok);
    EXPECT_EQ(image.Components, 3);
    EXPECT_EQ(image.Pixels, (std::vector<unsigned char>{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}));
    image = DecodedImage{};
    ASSERT_EQ(DecodeImage((Dir / "ga.png").string(), false, 8192, image), DecodeResult::Ok);
    EXPECT_EQ(image.Components, 4);
    // Alpha is every fourth byte, so index 3 holds the first pixel's alpha and index 15 the last
    // one's. The values 1 and 4 show it was carried over, not filled in.
    EXPECT_EQ(image.Pixels[3], 1);
    EXPECT_EQ(image.Pixels[15], 4);
}

TEST_F(Images, EmptyAndMissingFilesAreUnreadable) {
    // The unnamed stream creates the file and closes it at once, leaving it with zero bytes.
    std::ofstream(Dir / "empty.png");
    DecodedImage image;
    EXPECT_EQ(DecodeImage((Dir / "empty.png").string(), true, 8192, image), DecodeResult::Unreadable);
    EXPECT_EQ(DecodeImage((Dir / "none.png").string(), true, 8192, image), DecodeResult::Unreadable);
}

TEST(RawHeights, AFolderIsAFailureNotAFlatMap) {
    const TemporaryFolder dir("raw-heights");
    // A folder takes the file's name. On Linux such a path can be opened for reading and fails
    // only at the read, so checking the open alone would not catch it.
    fs::create_directories(dir / "Heightmap.raw");
    EXPECT_EQ(ReadRawHeights((dir / "Heightmap.raw").string(), 16), std::nullopt);
}

TEST(Glyphs, OnlyANonEmptyPrintableGlyphCountsAsVisible) {
    GlyphMap glyphs;
    glyphs[' '] = Glyph{1, {0, 0}, {0, 0}, 10};
    glyphs['A'] = Glyph{2, {0, 0}, {0, 0}, 10};
    EXPECT_FALSE(HasVisibleGlyph(glyphs)) << "a damaged font renders every glyph empty";
    // This glyph has a size, so only its code, 1, can keep it from counting.
    glyphs[1] = Glyph{3, {5, 5}, {0, 0}, 0};
    EXPECT_FALSE(HasVisibleGlyph(glyphs)) << "control codes do not count";
    glyphs['A'] = Glyph{2, {12, 14}, {1, 14}, 15};
    EXPECT_TRUE(HasVisibleGlyph(glyphs));
}

}  // namespace
