// Loader failures that would otherwise pass in silence: each prints one line
// naming the file, keeps the failure look (an empty object, a black texture),
// and leaves no GL error behind (the harness fails a test on any GL error it
// did not expect).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "TestFiles.h"
#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/RenderedObject.h"
#include "text/TextLabel.h"

namespace fs = std::filesystem;

namespace {

const fs::path Dir = RunFolder().Path();

// Creating the folder again is harmless when it exists. The stream is a temporary that closes at
// the end of its statement, so the file is complete before its path is returned.
std::string Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(Dir);
    std::ofstream(Dir / name, std::ios::binary) << bytes;
    return (Dir / name).string();
}

// Writes a uniform three-channel image with every byte 90; the rows are packed, hence a stride of
// width * 3.
std::string Png(const std::string& name, int width, int height) {
    fs::create_directories(Dir);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 90);
    stbi_write_png((Dir / name).c_str(), width, height, 3, pixels.data(), width * 3);
    return (Dir / name).string();
}

TEST(ShaderLink, AFailedLinkNamesEveryFileOfTheProgram) {
    const std::string vs = std::string(TEST_DATA_DIR) + "/shaders/ok.vs";
    // This shader compiles by itself but reads an input that the vertex stage does not provide, so
    // the failure comes from linking and the message has to name both files.
    const std::string fs = Write("mismatch.fs",
                                 "#version 460 core\nin vec3 NotFromTheVertexStage;\nout vec4 Colour;\n"
                                 "void main() { Colour = vec4(NotFromTheVertexStage, 1.0); }\n");
    Log::Capture log;
    Shader shader(vs, fs);
    const std::string out = log.Out();
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check; the driver's own log may follow, and its wording varies.
    EXPECT_EQ(out.rfind("Error linking shader program: " + vs + ", " + fs + "\n", 0), 0u) << out;
    // Starts as GL_TRUE, so a query that wrote nothing would fail the check below. The program
    // object has to survive the failed link to be queried at all.
    GLint linked = GL_TRUE;
    glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_FALSE);
}

TEST(ShaderLink, AProgramThatLinksPrintsNothing) {
    Log::Capture log;
    Shader shader(std::string(TEST_DATA_DIR) + "/shaders/ok.vs", std::string(TEST_DATA_DIR) + "/shaders/ok.fs");
    EXPECT_EQ(log.Out(), "");
}

// Faces are named relative to the cube-map folder.
std::string FromCubemaps(const std::string& path) { return "../../../../../../../.." + path; }

TEST(CubeFaces, AFaceOfAnotherSizeIsNamedAndLeftUndefined) {
    // The loader puts its own cube-map folder in front of each face name. The prefix climbs from
    // there to the file system root, where the absolute path takes over; extra steps up at the
    // root do nothing.
    const std::string good = FromCubemaps(Png("face8.png", 8, 8));
    const std::string small = FromCubemaps(Png("face4.png", 4, 4));
    Log::Capture log;
    // Faces go in GL's order +X, -X, +Y, -Y, +Z, -Z, so the small one at index 3 is the negative Y
    // face queried below.
    CubeTexture cube({good, good, good, small, good, good});
    EXPECT_EQ(log.Err(), "CubeMap face Resources/Textures/Cubemaps/" + small +
                             " has the wrong size (4x4, the other faces are 8x8)\n");
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.Id);
    GLint width = -1;
    // A level that never received an image reports width 0, while -1 would mean the query itself
    // had failed.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "left undefined: the sky samples black, as with a missing face";
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST(CubeFaces, ANonSquareFaceIsNamed) {
    const std::string good = FromCubemaps(Png("face8.png", 8, 8));
    const std::string wide = FromCubemaps(Png("face8x4.png", 8, 4));
    Log::Capture log;
    // The odd face comes first, yet it must not become the size the five good ones are measured
    // against: exactly one line is expected, and it names this face.
    CubeTexture cube({wide, good, good, good, good, good});
    EXPECT_EQ(log.Err(), "CubeMap face Resources/Textures/Cubemaps/" + wide + " is not square (8x4)\n");
}

TEST(LargeImages, AnImageBeyondTheBoundIsRefusedWithTheFailureLook) {
    // Only the header: the image is never decoded.
    std::string png = "\x89PNG\r\n\x1a\n";
    // The lengths are passed explicitly because the pieces contain zero bytes; a string built from
    // the bare literal would end at the first of them.
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\x40\0\0\0\x40\0", 8);  // 16384 x 16384
    png += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    const std::string path = Write("huge.png", png);
    Log::Capture log;
    Texture2D texture(path, 0);
    const std::string out = log.Out();
    EXPECT_EQ(out, "Texture too large: " + path + " (16384x16384, the side limit is 8192)\n");
    // The object is still constructed and has a texture name to bind, but records no size.
    EXPECT_EQ(texture.Width, 0);
    glBindTexture(GL_TEXTURE_2D, texture.Id);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "a 0 x 0 level samples black, like a missing file";
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A folder of its own (mkdtemp), removed with the fixture.
class OwnFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "loader_failures_XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and pattern holds the
        // real folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override { fs::remove_all(Folder); }
    // Inside the fixture's tests this hides the free Png above, so files land in the fixture's
    // folder. Every byte gets the same value, alpha included when there are four channels.
    std::string Png(const std::string& name, int side, int channels, unsigned char value) {
        std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * channels, value);
        // Checked here so that a failed write is reported as such and not mistaken for a loader
        // failure.
        EXPECT_TRUE(stbi_write_png((Folder / name).c_str(), side, side, channels, pixels.data(), side * channels));
        return (Folder / name).string();
    }
    fs::path Folder;
};

using CubeFormats = OwnFolder;

TEST_F(CubeFormats, AFaceWithAlphaAmongFacesWithoutStillMakesACompleteCubeMap) {
    const std::string rgb = FromCubemaps(Png("rgb.png", 8, 3, 90));
    const std::string rgba = FromCubemaps(Png("rgba.png", 8, 4, 200));
    Log::Capture log;
    // The face with alpha sits in the middle, so the loader cannot settle the format from the
    // first face alone.
    CubeTexture cube({rgb, rgb, rgba, rgb, rgb, rgb});
    EXPECT_EQ(log.Err(), "");
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.Id);
    for (GLenum face = 0; face < 6; ++face) {
        GLint format = 0, width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        // A cube map is complete only when all six faces share one internal format, so a single
        // face with alpha moves the RGB ones to RGBA too.
        EXPECT_EQ(format, GL_RGBA) << "face " << face;
        // Mipmaps were generated, which only a complete cube map allows.
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1, GL_TEXTURE_WIDTH, &width);
        // Level 1 of an 8-texel face is 4 wide; without mipmaps it would be 0.
        EXPECT_EQ(width, 4) << "face " << face;
    }
    // The RGB faces read back opaque, with their own colour.
    std::vector<unsigned char> texels(8 * 8 * 4);
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[0], 90);
    // The RGB file has no alpha, so the upload fills in 255; the fourth byte of the first texel
    // shows it.
    EXPECT_EQ(texels[3], 255);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST_F(CubeFormats, AFaceThatIsNotAFileIsNamedWithTheReasonNotAsMissing) {
    const std::string good = FromCubemaps(Png("good.png", 8, 3, 90));
    // The path exists but cannot be read as an image, so the message has to give the system's
    // reason.
    fs::create_directory(Folder / "folder.png");
    const std::string folder = FromCubemaps((Folder / "folder.png").string());
    Log::Capture log;
    CubeTexture cube({good, good, good, good, folder, good});
    EXPECT_EQ(log.Err(), "cannot read Resources/Textures/Cubemaps/" + folder + ": Is a directory\n");
}

using SharedImages = OwnFolder;

TEST_F(SharedImages, TooLargeIsSaidOncePerFileHoweverManyTexturesTryIt) {
    const std::string path = (Folder / "wide.png").string();
    // Only the width exceeds the limit here: one side is enough to refuse the image.
    std::ofstream(path, std::ios::binary) << PngHeaderBytes(16384, 16, 0);
    Log::Capture log;
    // Each texture is destroyed before the next is made, so remembering that the file was already
    // reported cannot depend on a live texture.
    for (int k = 0; k < 3; ++k) Texture2D texture(path, 0);
    EXPECT_EQ(log.Out(), "Texture too large: " + path + " (16384x16, the side limit is 8192)\n");
}

TEST_F(SharedImages, ObjectsAddingOneImageShareOneTextureAndItsTexels) {
    const std::string path = Png("shared.png", 64, 3, 120);
    auto shader = std::make_shared<Shader>(std::string(TEST_DATA_DIR) + "/shaders/ok.vs",
                                           std::string(TEST_DATA_DIR) + "/shaders/ok.fs");
    auto camera = std::make_shared<Camera>();
    // The counter covers every texture loaded so far, so the test compares differences and not
    // absolute values.
    const long long before = LoadedTexels();
    std::vector<std::unique_ptr<Rectangle>> objects;
    for (int k = 0; k < 10; ++k) {
        objects.push_back(std::make_unique<Rectangle>(camera, shader));
        objects.back()->AddTexture(path, 0);
    }
    for (const auto& object : objects) EXPECT_EQ(object->Textures[0], objects[0]->Textures[0]);
    // One copy is 4096 texels; ten separate ones would add 40960.
    EXPECT_EQ(LoadedTexels() - before, 64 * 64) << "decoded and held once";
    // The objects are the last users of the texture, so destroying them must free its texels;
    // anything that still kept the image would leave the counter above its start.
    objects.clear();
    EXPECT_EQ(LoadedTexels(), before);
}

TEST(Fonts, ATruncatedFontIsReportedAndTheLabelDrawsNothing) {
    std::ifstream font("Resources/Fonts/ARIAL.ttf", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>()};
    // Stops the test if the font is missing or too short, since the cut below would then not
    // truncate anything.
    ASSERT_GT(whole.size(), 50000u);
    const std::string path = Write("truncated.ttf", whole.substr(0, 50000));
    GLuint before = 0;
    // Creating and deleting a name shows about where the label's texture names will start; the
    // loop at the end looks at the 256 names from there on.
    glGenTextures(1, &before);
    glDeleteTextures(1, &before);

    Log::Capture log;
    TextLabel label("Title", path, {0, 48}, {-900.0f, -500.0f}, glm::vec3(1.0f), glm::vec2(1.0f));
    EXPECT_EQ(log.Out(), "FreeType Error: Font has no visible glyphs (damaged or truncated?): " + path + "\n");
    EXPECT_FALSE(label.Ready);
    EXPECT_TRUE(label.Glyphs.empty());
    int live = 0;
    // glIsTexture gives 1 for a live texture and 0 for a deleted or unused name, so the sum counts
    // what the label left behind.
    for (GLuint name = before; name < before + 256; ++name) live += glIsTexture(name);
    EXPECT_EQ(live, 0) << "the empty glyph textures are deleted at once";
}

}  // namespace
