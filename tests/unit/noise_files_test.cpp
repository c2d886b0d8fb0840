/*
 * Checks the two file writers and the greyscale JPEG encoder by producing real output and reading
 * it back. The writer tests run inside a temporary working directory, because the writers use
 * paths relative to it, and they create the output folder themselves when a case needs it. Raw
 * output is compared byte by byte, while JPEG output is decoded with stb_image and allowed one
 * grey level of error. The encoder test stays in memory and needs no folder.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../support/TemporaryFolder.h"
#include "core/Log.h"
#include "terrain/FileManager.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes unchanged on platforms that translate line endings. A file that
    // can't be opened gives an empty vector, which the size assertions of the callers then catch.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs each test in a fresh working directory; with `withFolder` it holds the
// generated-files folder the writers expect.
class NoiseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The old directory must be saved before the switch, since TearDown returns to it.
        // TearDown runs before the fixture's members are destroyed, so the process has left the
        // temporary folder by the time Folder goes away.
        Previous = fs::current_path();
        fs::current_path(Folder.Path());
    }
    void TearDown() override { fs::current_path(Previous); }
    void MakeFolder() { fs::create_directories("Resources/Textures/Generated"); }

    // Row r holds value r / 2: brightness grows from the top row down.
    static std::vector<unsigned char> RowRamp() {
        std::vector<unsigned char> map(512 * 512);
        // Integer division gives the row first: k = 1024 is row 2 and holds 1, and the last row,
        // 511, holds 255, so the value fits a byte.
        for (size_t k = 0; k < map.size(); ++k) map[k] = static_cast<unsigned char>((k / 512) / 2);
        return map;
    }

    const TemporaryFolder Folder{"noise-files"};
    fs::path Previous;
    FileManager Files;
};

TEST_F(NoiseFiles, RawHoldsExactlyTheFirstMapBytesAndReplacesAnOlderFile) {
    MakeFolder();
    const fs::path path = "Resources/Textures/Generated/PerlinMap.raw";
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before WriteRaw runs. At 300000 bytes it is longer than a map, so a writer that didn't
    // truncate would fail the size check.
    std::ofstream(path, std::ios::binary) << std::string(300000, 'x');  // longer leftover file

    std::vector<unsigned char> map = RowRamp();
    // Row 0 is otherwise all zeros; one odd value in it makes a shift within the row visible.
    map[7] = 201;
    map.push_back(99);  // bytes past 512 x 512 are not written
    Files.WriteRaw("PerlinMap", map);

    const std::vector<unsigned char> written = ReadAll(path);
    ASSERT_EQ(written.size(), 262144u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), map.begin()));
}

TEST_F(NoiseFiles, JpegIsOneChannel512SquareWithRowZeroAtTheTop) {
    MakeFolder();
    const std::vector<unsigned char> map = RowRamp();
    Files.WriteJpg("-1234", map);

    const std::string path = "Resources/Textures/Generated/-1234.jpg";
    int width = 0, height = 0, channels = 0;
    // The flip setting is global to stb_image, so it is set here rather than taken from whatever
    // ran earlier. With a flip, row 0 would read about 255 instead of 0.
    stbi_set_flip_vertically_on_load(0);
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
    EXPECT_EQ(channels, 1);
    // Quality 100 keeps a smooth ramp within one level of the map.
    int worst = 0;
    for (size_t k = 0; k < map.size(); ++k) worst = std::max(worst, std::abs(int(pixels[k]) - int(map[k])));
    EXPECT_LE(worst, 1);
    stbi_image_free(pixels);
}

TEST_F(NoiseFiles, MissingFolderIsReportedWithPathAndReasonAndNotCreated) {
    // With the parent present, only the last folder is lacking, so a writer that created it would
    // be noticed by the checks at the end.
    fs::create_directories("Resources/Textures");  // but no Generated/
    Log::Capture log;
    EXPECT_FALSE(Files.WriteRaw("PerlinMap", RowRamp()));
    EXPECT_FALSE(Files.WriteJpg("57", RowRamp()));
    EXPECT_EQ(log.Out(),
              "ERROR: Could not write Resources/Textures/Generated/PerlinMap.raw: No such file or directory\n"
              "ERROR: Could not write Resources/Textures/Generated/57.jpg: No such file or directory\n");
    EXPECT_FALSE(fs::exists("Resources/Textures/Generated"));
    EXPECT_TRUE(fs::is_empty("Resources/Textures"));
}

TEST_F(NoiseFiles, ShortMapIsPaddedWithZeros) {
    MakeFolder();
    // Indices 0 to 9 hold 7, so index 10 is the first padded byte.
    Files.WriteRaw("Short", std::vector<unsigned char>(10, 7));
    const std::vector<unsigned char> written = ReadAll("Resources/Textures/Generated/Short.raw");
    ASSERT_EQ(written.size(), 262144u);
    EXPECT_EQ(written[9], 7);
    EXPECT_EQ(written[10], 0);
    EXPECT_EQ(written.back(), 0);
}

// Decodes with the image library the textures use; sizes not a multiple of
// the 8 x 8 block exercise the edge blocks.
TEST(GreyscaleJpeg, DecodesToTheSameImage) {
    struct Case {
        int Width, Height;
        bool Noisy;  // random pixels instead of a smooth pattern
    };
    const Case cases[] = {{1, 1, false}, {8, 8, true}, {13, 5, false}, {70, 33, true}, {512, 512, false}};
    unsigned state = 12345;
    for (const Case& c : cases) {
        std::vector<unsigned char> image(static_cast<size_t>(c.Width) * c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run.
                // It also advances for the smooth cases, so reordering the cases changes the noisy
                // images.
                state = state * 1664525u + 1013904223u;
                // The top eight bits give 0 to 255. The smooth pattern wraps too: at y = 0, x = 36
                // gives 252 and x = 37 gives 3, a sharp edge inside the image.
                const int pattern = c.Noisy ? static_cast<int>(state >> 24) : (x * 7 + y * 3) % 256;
                image[static_cast<size_t>(y) * c.Width + x] = static_cast<unsigned char>(pattern);
            }
        const std::vector<unsigned char> jpeg = EncodeGreyscaleJpeg(image.data(), c.Width, c.Height);
        int width = 0, height = 0, channels = 0;
        stbi_set_flip_vertically_on_load(0);
        unsigned char* decoded =
            stbi_load_from_memory(jpeg.data(), static_cast<int>(jpeg.size()), &width, &height, &channels, 0);
        ASSERT_NE(decoded, nullptr) << c.Width << "x" << c.Height << ": " << stbi_failure_reason();
        EXPECT_EQ(width, c.Width);
        EXPECT_EQ(height, c.Height);
        EXPECT_EQ(channels, 1);
        int worst = 0;
        for (size_t k = 0; k < image.size(); ++k) worst = std::max(worst, std::abs(int(decoded[k]) - int(image[k])));
        EXPECT_LE(worst, 1) << c.Width << "x" << c.Height;
        stbi_image_free(decoded);
    }
}

}  // namespace
