// Failures that used to pass in silence: each now prints one line naming the
// file, keeps the designed failure look, and leaves no GL error behind (the
// harness fails a test on any GL error it did not expect).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "text/TextLabel.h"

namespace fs = std::filesystem;

namespace {

const fs::path Dir = RunFolder().Path();

std::string Write(const std::string& name, const std::string& bytes) {
    fs::create_directories(Dir);
    std::ofstream(Dir / name, std::ios::binary) << bytes;
    return (Dir / name).string();
}

std::string Png(const std::string& name, int width, int height) {
    fs::create_directories(Dir);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 90);
    stbi_write_png((Dir / name).c_str(), width, height, 3, pixels.data(), width * 3);
    return (Dir / name).string();
}

TEST(ShaderLink, AFailedLinkNamesEveryFileOfTheProgram) {
    const std::string vs = std::string(TEST_DATA_DIR) + "/shaders/ok.vs";
    const std::string fs = Write("mismatch.fs",
                                 "#version 460 core\nin vec3 NotFromTheVertexStage;\nout vec4 Colour;\n"
                                 "void main() { Colour = vec4(NotFromTheVertexStage, 1.0); }\n");
    testing::internal::CaptureStdout();
    Shader shader(vs, fs);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Error linking shader program: " + vs + ", " + fs + "\n", 0), 0u) << out;
    GLint linked = GL_TRUE;
    glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_FALSE);
}

TEST(ShaderLink, AProgramThatLinksPrintsNothing) {
    testing::internal::CaptureStdout();
    Shader shader(std::string(TEST_DATA_DIR) + "/shaders/ok.vs", std::string(TEST_DATA_DIR) + "/shaders/ok.fs");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Faces are named relative to the cube-map folder.
std::string FromCubemaps(const std::string& path) { return "../../../../../../../.." + path; }

TEST(CubeFaces, AFaceOfAnotherSizeIsNamedAndLeftUndefined) {
    const std::string good = FromCubemaps(Png("face8.png", 8, 8));
    const std::string small = FromCubemaps(Png("face4.png", 4, 4));
    testing::internal::CaptureStderr();
    CubeTexture cube({good, good, good, small, good, good});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CubeMap face Resources/Textures/Cubemaps/" + small +
                                                          " has the wrong size (4x4, the other faces are 8x8)\n");
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.Id);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "left undefined: the sky samples black, as with a missing face";
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

TEST(CubeFaces, ANonSquareFaceIsNamed) {
    const std::string good = FromCubemaps(Png("face8.png", 8, 8));
    const std::string wide = FromCubemaps(Png("face8x4.png", 8, 4));
    testing::internal::CaptureStderr();
    CubeTexture cube({wide, good, good, good, good, good});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CubeMap face Resources/Textures/Cubemaps/" + wide + " is not square (8x4)\n");
}

TEST(LargeImages, AnImageBeyondTheBoundIsRefusedWithTheFailureLook) {
    // Only the header: the image is never decoded.
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    png += std::string("\0\0\x40\0\0\0\x40\0", 8);  // 16384 x 16384
    png += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
    const std::string path = Write("huge.png", png);
    testing::internal::CaptureStdout();
    Texture2D texture(path, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Texture too large: " + path + " (16384x16384, the limit is ", 0), 0u) << out;
    EXPECT_EQ(texture.Width, 0);
    glBindTexture(GL_TEXTURE_2D, texture.Id);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "a 0 x 0 level samples black, like a missing file";
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST(Fonts, ATruncatedFontIsReportedAndTheLabelDrawsNothing) {
    std::ifstream font("Resources/Fonts/ARIAL.ttf", std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>()};
    ASSERT_GT(whole.size(), 50000u);
    const std::string path = Write("truncated.ttf", whole.substr(0, 50000));
    GLuint before = 0;
    glGenTextures(1, &before);
    glDeleteTextures(1, &before);

    testing::internal::CaptureStdout();
    TextLabel label("Title", path, {0, 48}, {-900.0f, -500.0f}, glm::vec3(1.0f), glm::vec2(1.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "FreeType Error: Font has no visible glyphs (damaged or truncated?): " + path + "\n");
    EXPECT_FALSE(label.Ready);
    EXPECT_TRUE(label.Glyphs.empty());
    int live = 0;
    for (GLuint name = before; name < before + 256; ++name) live += glIsTexture(name);
    EXPECT_EQ(live, 0) << "the empty glyph textures are deleted at once";
}

}  // namespace
