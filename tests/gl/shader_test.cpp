/*
 * Builds shaders from small test files and checks the linked program, the uniforms and the exact
 * text that reaches the log. The first half covers reading, building, failed builds, missing
 * uniforms, stage combinations and deletion. The reload tests work on copies in a temporary
 * folder: they build a shader, damage a file, reload, and expect a report that names the file
 * while the old program stays in place. Log::Capture has to exist before the step whose output is
 * compared, since whole strings are matched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <regex>
#include <sstream>

#include <filesystem>
#include <fstream>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "core/Log.h"
#include "core/Object.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"

namespace {

const std::string Dir = std::string(TEST_DATA_DIR) + "/shaders/";

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
int CountOccurrences(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST(ShaderFile, EveryLineEndsWithNewlineAndMissingFileIsEmpty) {
    const std::string source = ReadShaderFile(Dir + "ok.vs");  // last line has no newline in the file
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(source.back(), '\n');
    // The count includes the newline that reading adds after the last line, which has none in the
    // file.
    EXPECT_EQ(CountOccurrences(source, "\n"), 4);
    EXPECT_EQ(ReadShaderFile(Dir + "does-not-exist.vs"), "");
}

TEST(ShaderBuild, ValidPairLinksAndSetsUniformsSilently) {
    Log::Capture log;
    Shader shader(Dir + "ok.vs", Dir + "ok.fs");
    GLint linked = GL_FALSE;
    glGetProgramiv(shader.Program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(shader.VertexPath, Dir + "ok.vs");

    TransformState transform;
    // A matrix built from one number has it on the diagonal and zeros elsewhere, hence 2 at pvm[0]
    // and 0 at pvm[1] below.
    transform.PVM = glm::mat4(2.0f);
    shader.SetPVM(transform);  // also makes the program current
    shader.Use();
    shader.SetVec3("Tint", glm::vec3(0.25f, 0.5f, 0.75f));
    shader.SetImageTexture(10);

    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), shader.Program);
    float pvm[16];
    glGetUniformfv(shader.Program, shader.GetUniformLocation("PVM"), pvm);
    EXPECT_EQ(pvm[0], 2.0f);
    EXPECT_EQ(pvm[1], 0.0f);
    float tint[3];
    glGetUniformfv(shader.Program, shader.GetUniformLocation("Tint"), tint);
    EXPECT_EQ(tint[2], 0.75f);
    GLint sampler = -1;
    // Asks GL directly instead of the shader's own lookup. Unit 10 has two digits, so the name is
    // right only if the whole number was appended.
    glGetUniformiv(shader.Program, glGetUniformLocation(shader.Program, "ImageTexture10"), &sampler);
    EXPECT_EQ(sampler, 10);
    // GL puts off deleting a program that is current, so it is unbound before the shader leaves
    // scope.
    GlState::UseProgram(0);
    EXPECT_EQ(log.Out(), "");
    EXPECT_EQ(log.Err(), "");
}

TEST(ShaderBuild, CompileFailureNamesFileAndReportsOneGlError) {
    ExpectGlErrors expected;
    Log::Capture log;
    { Shader shader(Dir + "broken.vs", Dir + "ok.fs"); }
    // Read after the inner block has closed, so the text also covers anything the destructor
    // prints.
    const std::string out = log.Out();
    const std::string err = log.Err();
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(out.rfind("Error compiling shader: " + Dir + "broken.vs\n", 0), 0u) << out;
    // One extra character could be a lone newline, so the output must exceed the heading by at
    // least two to count as a compiler log.
    EXPECT_GT(out.size(), ("Error compiling shader: " + Dir + "broken.vs\n").size() + 1) << "log missing";
    // Comparing the whole text also proves that the error was reported just once.
    EXPECT_EQ(err, "OpenGL error: GL_INVALID_VALUE\n");
}

TEST(ShaderBuild, MissingSourceFailsToCompileAndNamesThePath) {
    ExpectGlErrors expected;
    Log::Capture log;
    { Shader shader(Dir + "ok.vs", Dir + "missing.fs"); }
    EXPECT_NE(log.Out().find("Error compiling shader: " + Dir + "missing.fs"), std::string::npos);
    EXPECT_EQ(log.Err(), "OpenGL error: GL_INVALID_VALUE\n");
}

// A reload (F5) that fails keeps the program it had, uniforms and all, and
// its report names the file to mend.
struct FailedReload {
    const char* Name;
    // Damages the copied fragment file after the first build. A plain function pointer is enough
    // because the lambdas in the table capture nothing.
    void (*Break)(const std::filesystem::path& fragment);
};

class ShaderReloadFailure : public ::testing::TestWithParam<FailedReload> {};

TEST_P(ShaderReloadFailure, KeepsTheOldProgramAndNamesTheFile) {
    TemporaryFolder folder("shader-reload");
    // Both stages are copied, so the damage done later never reaches the shared test data.
    std::filesystem::copy_file(Dir + "ok.vs", folder.File("ok.vs"));
    std::filesystem::copy_file(Dir + "ok.fs", folder.File("ok.fs"));
    Shader shader(folder.File("ok.vs"), folder.File("ok.fs"));
    const GLuint built = shader.Program;
    ASSERT_NE(built, 0u);
    shader.Use();
    // A successful relink of the same program would set its uniforms back to zero, so finding this
    // colour after the reload shows that the program was left alone.
    shader.SetVec3("Tint", glm::vec3(0.25f, 0.5f, 0.75f));

    GetParam().Break(folder.File("ok.fs"));
    std::string report;
    {
        ExpectGlErrors driverReport;  // the driver may report the failure through the debug output too
        Log::Capture quiet;
        report = shader.Reload();
    }
    EXPECT_NE(report.find(folder.File("ok.fs")), std::string::npos) << report;
    EXPECT_EQ(static_cast<GLuint>(shader.Program), built);
    // An unchanged number alone would not show that the program still exists in GL.
    EXPECT_TRUE(glIsProgram(built));
    EXPECT_EQ(UniformVec3(shader, "Tint"), glm::vec3(0.25f, 0.5f, 0.75f));
    GlState::UseProgram(0);
}

const FailedReload FailedReloads[] = {
    {"LinkFailure",
     [](const std::filesystem::path& fragment) {
         // An input that no earlier stage writes is legal within one stage and fails only at
         // linking, so this row gets past compilation. The temporary stream closes at the end of
         // the statement, so the text is on disk before the reload reads it.
         std::ofstream(fragment, std::ios::trunc) << "#version 460 core\nin vec3 NoSuchVarying;\nout vec4 FragColor;\n"
                                                     "void main() { FragColor = vec4(NoSuchVarying, 1.0); }\n";
     }},
    {"FileDeleted", [](const std::filesystem::path& fragment) { std::filesystem::remove(fragment); }},
};

// The row's Name ends the test's name, so names must be unique and hold only letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Reload, ShaderReloadFailure, ::testing::ValuesIn(FailedReloads),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(ShaderUniforms, MissingNameWarnsOncePerShaderInstance) {
    Log::Capture log;
    Shader first(Dir + "ok.vs", Dir + "ok.fs");
    first.Use();
    first.SetFloat("Nope", 1.0f);
    first.SetFloat("Nope", 2.0f);
    EXPECT_EQ(first.GetUniformLocation("Nope"), -1);
    Shader second(Dir + "ok.vs", Dir + "ok.fs");
    second.Use();
    second.SetFloat("Nope", 1.0f);
    GlState::UseProgram(0);
    // Three lookups on the first shader give one line and the second shader gives its own, so the
    // record of reported names is kept per instance.
    EXPECT_EQ(log.Out(), "uniform 'Nope' not found in shader\nuniform 'Nope' not found in shader\n");
}

TEST(ShaderCombos, StageListsFollowTheCombination) {
    Log::Capture log;
    Shader vf(ShaderCombo::VertexFragment, {Dir + "ok.vs", Dir + "ok.fs"});
    GLint linked = GL_FALSE, attached = 0;
    glGetProgramiv(vf.Program, GL_LINK_STATUS, &linked);
    glGetProgramiv(vf.Program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(attached, 2);
    EXPECT_TRUE(vf.VertexPath.empty());

    // A combination that the constructor rejects leaves program 0. Use and the uniform lookup must
    // still work on such a shader, and the lookup then reports the name as not found.
    Shader rejected(static_cast<ShaderCombo>(0x91BD), {Dir + "ok.vs"});
    EXPECT_EQ(rejected.Program, 0u);
    rejected.Use();
    EXPECT_EQ(rejected.GetUniformLocation("PVM"), -1);
    EXPECT_EQ(log.Out(),
              "ERROR: Non-combo shader type sent to Shader constructor.\nuniform 'PVM' not found in shader\n");
    EXPECT_EQ(static_cast<GLenum>(ShaderCombo::Compute), static_cast<GLenum>(GL_COMPUTE_SHADER));
}

TEST(ShaderLifetime, DestructorDeletesTheProgram) {
    GLuint program = 0;
    {
        Shader shader(Dir + "ok.vs", Dir + "ok.fs");
        // Kept outside the inner block, because the shader that owned the number no longer exists
        // when it is checked.
        program = shader.Program;
        ASSERT_TRUE(glIsProgram(program));
    }
    EXPECT_FALSE(glIsProgram(program));
}

namespace fs = std::filesystem;

// F5 on a stage that cannot be read: the reason is reported in the reload's
// report (which the panel shows) and on the console, nothing is compiled (an
// empty text would read as a syntax error), and the old program stays.
TEST(ShaderReload, AStageThatCannotBeReadIsReportedWithItsReasonAndTheOldProgramStays) {
    struct Row {
        const char* Name;
        // Puts something else at the path after the file was removed; the "deleted" row leaves the
        // path empty.
        std::function<void(const fs::path&)> Make;
        const char* Reason;
    };
    const std::vector<Row> rows{
        {"deleted", [](const fs::path&) {}, "No such file or directory"},
        {"folder", [](const fs::path& path) { fs::create_directory(path); }, "Is a directory"},
        {"pipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Declared before the shader and so destroyed after it: the files outlast the shader that
        // was built from them.
        const TemporaryFolder folder("shader-reload");
        fs::copy_file(Dir + "ok.vs", folder / "ok.vs");
        fs::copy_file(Dir + "ok.fs", folder / "ok.fs");
        Shader shader(folder.File("ok.vs"), folder.File("ok.fs"));
        const GLuint before = shader.Program;
        ASSERT_NE(before, 0u);
        // The path must be free first, since neither a folder nor a pipe can be created over an
        // existing file.
        fs::remove(folder / "ok.fs");
        // Opening a pipe for reading normally waits for a writer, so a reload that simply opened
        // this path would hang instead of reporting.
        row.Make(folder / "ok.fs");
        Log::Capture log;
        const ShaderReload reload = ReloadLiveShaders();
        const std::string line = "Error reading shader: " + folder.File("ok.fs") + ": " + row.Reason + "\n";
        // ReloadLiveShaders takes no list of shaders, so exactly one failure also means that no
        // other live shader failed to reload.
        ASSERT_EQ(reload.Failures.size(), 1u);
        EXPECT_EQ(reload.Failures[0], line);
        EXPECT_EQ(log.Out(), line) << "the console shows the same line";
        EXPECT_EQ(log.Err(), "");
        EXPECT_EQ(shader.Program, before) << "the old program stays";
    }
}

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces line `number` (from 1) of `path` with `text`.
void ReplaceLine(const fs::path& path, int number, const std::string& text) {
    std::istringstream lines(ReadText(path));
    std::string line, result;
    for (int at = 1; std::getline(lines, line); ++at) result += (at == number ? text : line) + "\n";
    std::ofstream(path, std::ios::binary) << result;
}

// A learner edits a stage under shaders/ that includes a shared part, the
// build expands it, and F5 reports the error: the report names the file
// under shaders/ (the stage, or the part when the broken line is there) and
// the line in that file, as the real compiler counts it.
TEST(ShaderReload, ACompilerErrorNamesTheFileUnderShadersAndItsLine) {
    struct Row {
        const char* File;  // edited under shaders/
        int Line;
    };
    const std::vector<Row> rows{
        {"Skybox.fs", 12},  // just after the part's include line
        {"Skybox.fs", 19},  // inside main, further down
        {"Fog.glsl", 2},    // in the part
        {"Skybox.fs", 2},   // before the part
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.File) + ":" + std::to_string(row.Line));
        const TemporaryFolder folder("shader-lines");
        // "shaders" holds the sources and "Shaders" the expanded output. The names differ only in
        // case, so they are two folders only on a case-sensitive file system.
        fs::create_directories(folder / "shaders");
        fs::create_directories(folder / "Shaders");
        for (const char* name : {"Skybox.vs", "Skybox.fs", "Fog.glsl"})
            fs::copy_file(fs::path("shaders") / name, folder / "shaders" / name);
        auto expand = [&](const char* name) {
            // CMake needs the -D values before -P. The script path is relative, so the test must
            // run from the folder that contains shaders/, and the unquoted paths must not contain
            // spaces.
            const std::string command = std::string(RENDERDEMO_CMAKE) + " -DSOURCE=" + folder.File("shaders/") + name +
                                        " -DOUTPUT=" + folder.File("Shaders/") + name +
                                        " -P shaders/ExpandShader.cmake";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        };
        expand("Skybox.vs");
        expand("Skybox.fs");
        Shader shader(folder.File("Shaders/Skybox.vs"), folder.File("Shaders/Skybox.fs"));
        const GLuint before = shader.Program;
        ASSERT_NE(before, 0u);

        const std::string edited = row.Line == 19 ? "        sky = undeclaredName;" : "float broken = undeclaredName;";
        ReplaceLine(folder / "shaders" / row.File, row.Line, edited);
        // The shader reads the expanded file, so an edit shows up only after expanding again. An
        // edit to Fog.glsl arrives through Skybox.fs too.
        expand("Skybox.fs");
        ExpectGlErrors compilerReport;  // the driver reports the error through the debug output too
        Log::Capture log;
        const ShaderReload reload = ReloadLiveShaders();
        compilerReport.Take();
        ASSERT_EQ(reload.Failures.size(), 1u);
        const std::string& report = reload.Failures[0];
        // "shaders/Fog.glsl:2(16): error: ..." from Mesa, "...(2) : error" or "...:2:" elsewhere.
        const std::string file = std::string("shaders/") + row.File;
        const std::regex named("(^|\n)(ERROR: )?" + std::regex_replace(file, std::regex("\\."), "\\.") +
                               "(:" + std::to_string(row.Line) + "[(:]|\\(" + std::to_string(row.Line) + "\\))");
        EXPECT_TRUE(std::regex_search(report, named)) << report;
        EXPECT_TRUE(std::regex_search(log.Out(), named)) << "the console shows the same lines:\n" << log.Out();
        EXPECT_EQ(shader.Program, before);
    }
}

}  // namespace
