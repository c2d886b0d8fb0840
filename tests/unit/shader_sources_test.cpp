// The shaders in shaders/ are expanded by the build into Resources/Shaders/,
// which the program reads. An expanded file edited by hand, or left over
// from an older source, would be what runs while the source says otherwise.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stage files of shaders/ (parts end in .glsl).
std::vector<std::string> ShaderSources() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("shaders")) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".vs" || extension == ".fs" || extension == ".gs" || extension == ".cs")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

class ExpandedShader : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpandedShader, IsItsSourceWithThePartsExpanded) {
    const std::string name = GetParam();
    const TemporaryFolder files("shader-sources");
    const fs::path fresh = files / name;
    const std::string command = std::string(RENDERDEMO_CMAKE) + " -DSOURCE=shaders/" + name +
                                " -DOUTPUT=" + fresh.string() + " -P shaders/ExpandShader.cmake";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string expected = ReadText(fresh);
    EXPECT_EQ(ReadText("Resources/Shaders/" + name), expected)
        << "Resources/Shaders/" << name << " differs from shaders/" << name
        << " expanded: build the 'shaders' target, and make changes in shaders/";
}

INSTANTIATE_TEST_SUITE_P(Shaders, ExpandedShader, ::testing::ValuesIn(ShaderSources()), [](const auto& row) {
    std::string name = row.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// The sky fades to the same colour as the lit objects' fog and haze, so the
// horizon and the far ground meet: one part defines it, and the sky and the
// lit shaders include that part instead of a copy of their own. It is a
// uniform with the designed colour as its initial value, which a scene may set.
TEST(FogColour, OnePartDefinesItForTheSkyAndTheLitShaders) {
    const std::string definition = "vec3 FogColor =";
    std::vector<std::string> defining;
    for (const auto& entry : fs::directory_iterator("shaders"))
        if (ReadText(entry.path()).find(definition) != std::string::npos)
            defining.push_back(entry.path().filename().string());
    EXPECT_EQ(defining, std::vector<std::string>{"Fog.glsl"});
    for (const char* user :
         {"Skybox.fs", "3DLight_BlinnPhongRim.fs", "DeferredLighting.fs", "Terrain.fs", "TerrainShading.fs"})
        EXPECT_NE(ReadText(fs::path("shaders") / user).find("#include \"Fog.glsl\""), std::string::npos) << user;
}

}  // namespace
