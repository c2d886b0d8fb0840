// The build expands each stage of shaders/ into Resources/Shaders/, which
// the program reads: its shared parts pasted in, and a record of where each
// line came from (a table of source files and #line directives), which the
// program reads back to name the file and line of a compiler's report.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TemporaryFolder.h"
#include "gpu/ShaderSources.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

const fs::path Expansion = fs::path(TEST_DATA_DIR) / "shaders" / "expansion";

// Runs the build's expansion of `source` into `output`; the exit status,
// with what it printed in `printed`.
int Expand(const fs::path& source, const fs::path& output, std::string& printed) {
    const fs::path messages = output.parent_path() / "messages.txt";
    const std::string command = std::string(RENDERDEMO_CMAKE) + " -DSOURCE=" + source.string() +
                                " -DOUTPUT=" + output.string() + " -P shaders/ExpandShader.cmake > " +
                                messages.string() + " 2>&1";
    const int status = std::system(command.c_str());
    printed = ReadText(messages);
    fs::remove(messages);
    return status;
}

// A stage with two parts, the second with no newline at its end, included on
// consecutive lines; the expected text is written out by hand.
TEST(ShaderExpansion, PastesThePartsAndRecordsWhereEachLineCameFrom) {
    const TemporaryFolder files("shader-expansion");
    std::string printed;
    ASSERT_EQ(Expand(Expansion / "Stage.fs", files / "Stage.fs", printed), 0) << printed;
    EXPECT_EQ(ReadText(files / "Stage.fs"), ReadText(Expansion / "Stage.fs.expected"));
    EXPECT_EQ(std::distance(fs::directory_iterator(files.Path()), fs::directory_iterator()), 1)
        << "only the output, no temporary file";
}

TEST(ShaderExpansion, AMissingPartFailsAndNamesThePartWithoutWritingTheOutput) {
    const TemporaryFolder files("shader-expansion");
    std::string printed;
    EXPECT_NE(Expand(Expansion / "MissingPart.fs", files / "MissingPart.fs", printed), 0);
    // CMake wraps its message at spaces: compared with the whitespace made single spaces.
    std::string words;
    for (const char c : printed)
        if (!std::isspace(static_cast<unsigned char>(c)))
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    EXPECT_NE(words.find("MissingPart.fs: no shader part Nowhere.glsl in"), std::string::npos) << printed;
    EXPECT_TRUE(fs::is_empty(files.Path()));
}

TEST(ShaderSourceTable, ReadsTheTableOfAnExpandedStageAndNothingFromOtherText) {
    EXPECT_EQ(ShaderSourceTable(ReadText(Expansion / "Stage.fs.expected")),
              (std::vector<std::string>{"shaders/Stage.fs", "shaders/Colour.glsl", "shaders/Shade.glsl"}));
    struct Row {
        const char* Name;
        std::string Text;
    };
    const std::vector<Row> rows{
        {"a stage written by hand", ReadText(Expansion / "Stage.fs")},
        {"no #version first", "// Source 0: shaders/A.fs\n#version 460 core\n"},
        {"numbers out of order", "#version 460 core\n// Source 1: shaders/A.fs\n"},
        {"a number too long to read", "#version 460 core\n// Source 123456789012345678901234: shaders/A.fs\n"},
        {"a table after the code starts", "#version 460 core\nout vec4 C;\n// Source 0: shaders/A.fs\n"},
        {"empty", ""},
    };
    for (const Row& row : rows) EXPECT_TRUE(ShaderSourceTable(row.Text).empty()) << row.Name;
}

// The report forms of the drivers this runs on: Mesa's "S:L(C)", NVIDIA's
// "S(L)" and glslang's "ERROR: S:L:", where a part's lines are counted from
// S * 100000 + 1; Mesa gives source 0 for errors found after parsing.
TEST(NameShaderSources, ReplacesEachLinesSourceAndLineWithTheFileAndItsLine) {
    const std::vector<std::string> table{"shaders/Stage.fs", "shaders/Colour.glsl", "shaders/Shade.glsl"};
    struct Row {
        std::string Report;
        std::string Named;
    };
    const std::vector<Row> rows{
        {"0:7(12): error: `x' undeclared\n", "shaders/Stage.fs:7(12): error: `x' undeclared\n"},
        {"1:100002(1): error: syntax error\n2:200003(5): warning: unused\n",
         "shaders/Colour.glsl:2(1): error: syntax error\nshaders/Shade.glsl:3(5): warning: unused\n"},
        {"0:200001(16): error: `x' undeclared\n", "shaders/Shade.glsl:1(16): error: `x' undeclared\n"},
        {"1(100002) : error C0000: syntax error", "shaders/Colour.glsl(2) : error C0000: syntax error"},
        {"ERROR: 1:100002: 'x' : undeclared identifier\nERROR: 1 compilation errors.  No code generated.\n",
         "ERROR: shaders/Colour.glsl:2: 'x' : undeclared identifier\n"
         "ERROR: 1 compilation errors.  No code generated.\n"},
        {"7:3(1): error: a source no table names\n", "7:3(1): error: a source no table names\n"},
        {"0:900001(1): error: a part no table names\n", "0:900001(1): error: a part no table names\n"},
        {"error: no line at all\n\n", "error: no line at all\n\n"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(NameShaderSources(row.Report, table), row.Named);
    EXPECT_EQ(NameShaderSources("0:7(12): error\n", {}), "0:7(12): error\n") << "no table: as the compiler said";
}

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
