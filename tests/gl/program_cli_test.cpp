#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "scenes/SceneFactory.h"

// Runs the real program as a child process, in cases that end before or at
// the window: the command line, the resource root and start-up failures.

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string Out, Err;
    int Code = -1;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `binary args` in `folder` with the environment changes `env` (a
// prefix for env(1), e.g. "-u DISPLAY" or "DISPLAY=:9"), input at end of file.
Outcome RunProgram(const std::string& binary, const std::string& args, const fs::path& folder,
                   const std::string& env = "") {
    const TemporaryFolder files("program-cli-output");
    const fs::path out = files / "out", err = files / "err";
    const std::string command = "cd '" + folder.string() + "' && env " + env + " timeout 60 '" + binary + "' " + args +
                                " < /dev/null > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {ReadFile(out), ReadFile(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The repository root: the parent of the build folder holding the program.
fs::path RepositoryRoot() { return fs::canonical(fs::path(RENDERDEMO_BINARY).parent_path().parent_path()); }

// An empty temporary folder, removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    const TemporaryFolder Files{"program-cli"};
    const fs::path Folder = Files.Path();
};

struct OptionCase {
    const char* Name;
    const char* Args;
    int Code;
    std::string FirstLine;  // first line of standard output (exit 0) or standard error (otherwise)
};

class CommandLineExit : public ::testing::TestWithParam<OptionCase> {};

// No window is needed for any of these: DISPLAY names no server.
TEST_P(CommandLineExit, PrintsAndExitsBeforeTheWindow) {
    const OptionCase& c = GetParam();
    const Outcome r = RunProgram(RENDERDEMO_BINARY, c.Args, RepositoryRoot(), "DISPLAY=:97");
    EXPECT_EQ(r.Code, c.Code) << r.Out << r.Err;
    const std::vector<std::string> lines = Lines(c.Code == 0 ? r.Out : r.Err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.FirstLine);
    EXPECT_EQ((c.Code == 0 ? r.Err : r.Out), "") << "nothing on the other stream";
    if (c.Code == 2) {
        EXPECT_EQ(lines.at(1).rfind("Usage: renderdemo", 0), 0u) << "usage follows the error";
    }
}

const OptionCase Options[] = {
    {"Help", "--help", 0, "Usage: renderdemo [--scene N] [--panel] [--resources DIR]"},
    {"Version", "--version", 0, "renderdemo 1.0.0"},
    {"UnknownOption", "--fullscreen", 2, "renderdemo: unknown option '--fullscreen'"},
    {"SceneOutOfRange", "--scene 12", 2,
     "renderdemo: --scene expects a scene id 0-" + std::to_string(SceneCount() - 1) + ", got '12'"},
    {"FramesWithoutBenchmark", "--frames 3", 2, "renderdemo: --frames, --scenes and --csv need --benchmark"},
    {"CaptureSceneOutOfRange", "--capture 12 --out shots", 2,
     "renderdemo: --capture expects a scene id 0-" + std::to_string(SceneCount() - 1) + ", got '12'"},
    {"CaptureWithoutFolder", "--capture 1", 2, "renderdemo: --capture needs --out DIR"},
};

INSTANTIATE_TEST_SUITE_P(Options, CommandLineExit, ::testing::ValuesIn(Options),
                         [](const ::testing::TestParamInfo<OptionCase>& row) { return std::string(row.param.Name); });

using ResourceRoot = TempFolder;

// Started elsewhere, the program finds Resources/ in the parent of its
// build folder, says so, and goes on to the window (which fails here: no
// display), so the failure line shows it got that far.
TEST_F(ResourceRoot, FromAnotherFolderFindsTheRootBesideTheProgramAndSaysSo) {
    const Outcome r = RunProgram(RENDERDEMO_BINARY, "", Folder, "-u DISPLAY -u WAYLAND_DISPLAY");
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_GE(lines.size(), 2u) << r.Out << r.Err;
    EXPECT_EQ(lines[0], "No Resources/ folder in the working directory; using the one in " + RepositoryRoot().string());
    EXPECT_EQ(lines[1], "GLFW fialed to initialize properly. Terminating program.");
    EXPECT_EQ(r.Code, 255);
}

TEST_F(ResourceRoot, FromTheRootSaysNothingAboutIt) {
    const Outcome r = RunProgram(RENDERDEMO_BINARY, "", RepositoryRoot(), "-u DISPLAY -u WAYLAND_DISPLAY");
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty()) << r.Err;
    EXPECT_EQ(lines[0], "GLFW fialed to initialize properly. Terminating program.");
}

TEST_F(ResourceRoot, OptionNamesTheFolderHoldingResources) {
    const Outcome r = RunProgram(RENDERDEMO_BINARY, "--resources '" + RepositoryRoot().string() + "'", Folder,
                                 "-u DISPLAY -u WAYLAND_DISPLAY");
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_GE(lines.size(), 2u) << r.Out << r.Err;
    EXPECT_EQ(lines[0], "Using the resources in " + RepositoryRoot().string());
    EXPECT_EQ(lines[1], "GLFW fialed to initialize properly. Terminating program.");
}

// A copy of the program with no Resources/ near it or in the working
// directory stops with one line before it opens a window. DISPLAY names no
// server: reaching the window would print the window failure instead.
TEST_F(ResourceRoot, NoneFoundGivesOneLineAndExitOneBeforeTheWindow) {
    fs::create_directories(Folder / "bin");
    fs::copy_file(RENDERDEMO_BINARY, Folder / "bin/renderdemo");
    fs::permissions(Folder / "bin/renderdemo", fs::perms::owner_exec, fs::perm_options::add);
    const Outcome r = RunProgram((Folder / "bin/renderdemo").string(), "", Folder, "DISPLAY=:97");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 1u) << r.Err;
    EXPECT_NE(lines[0].find("run renderdemo from the repository root, or pass --resources DIR"), std::string::npos)
        << lines[0];
}

TEST_F(ResourceRoot, OptionWithoutResourcesGivesOneLineAndExitOne) {
    const Outcome r =
        RunProgram(RENDERDEMO_BINARY, "--resources '" + Folder.string() + "'", RepositoryRoot(), "DISPLAY=:97");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 1u) << r.Err;
    EXPECT_EQ(lines[0], "No Resources/ folder in " + Folder.string() +
                            ": --resources DIR names the folder that holds Resources/.");
}

using CaptureFolder = TempFolder;

// A folder the capture cannot write into ends the run with its reason before
// the window opens (DISPLAY names no server: reaching the window would print
// the window failure instead), and nothing is written.
TEST_F(CaptureFolder, UnwritableGivesItsReasonAndExitOneBeforeTheWindow) {
    std::ofstream(Folder / "file") << "x";
    const struct {
        const char* What;
        fs::path Dir;
        std::string Reason;
    } cases[] = {
        {"a file", Folder / "file", "Not a directory"},
        {"below a file", Folder / "file" / "shots", "Not a directory"},
    };
    for (const auto& c : cases) {
        const Outcome r = RunProgram(RENDERDEMO_BINARY, "--capture 1 --out '" + c.Dir.string() + "'", RepositoryRoot(),
                                     "DISPLAY=:97");
        EXPECT_EQ(r.Code, 1) << c.What << r.Out << r.Err;
        EXPECT_EQ(r.Out, "") << c.What;
        const std::vector<std::string> lines = Lines(r.Err);
        ASSERT_EQ(lines.size(), 1u) << c.What << r.Err;
        EXPECT_EQ(lines[0].rfind("Capture: cannot write into " + c.Dir.string() + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.Reason), std::string::npos) << lines[0];
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()), 1) << "nothing written";
}

struct StartupCase {
    const char* Name;
    const char* Env;
    const char* Cause;  // the window library's description, after "Cause: "
    bool Hint;          // followed by the MESA_GL_VERSION_OVERRIDE hint
};

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

// The fixed line comes first and unchanged, then the window library's own
// description of what went wrong; then the console pause and exit -1.
TEST_P(StartupFailure, FixedLineFirstThenTheCause) {
    const StartupCase& c = GetParam();
    if (c.Hint &&
        std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))).find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "only Mesa's software renderer refuses 4.6 without the override";
    const Outcome r = RunProgram(RENDERDEMO_BINARY, "", RepositoryRoot(), c.Env);
    EXPECT_EQ(r.Code, 255);
    const std::vector<std::string> lines = Lines(r.Out);
    ASSERT_GE(lines.size(), 3u) << r.Out << r.Err;
    EXPECT_EQ(lines[0], "GLFW fialed to initialize properly. Terminating program.");
    EXPECT_EQ(lines[1], std::string("Cause: ") + c.Cause);
    if (c.Hint) {
        EXPECT_NE(lines[2].find("MESA_GL_VERSION_OVERRIDE=4.6"), std::string::npos) << lines[2];
    }
    EXPECT_EQ(lines.back(), "Press Enter to continue . . .");
}

const StartupCase Startups[] = {
    {"NoDisplayVariable", "-u DISPLAY -u WAYLAND_DISPLAY", "X11: The DISPLAY environment variable is missing", false},
    {"DisplayWithNoServer", "DISPLAY=:97", "X11: Failed to open display :97", false},
    {"GlVersionNotOffered", "-u MESA_GL_VERSION_OVERRIDE -u MESA_GLSL_VERSION_OVERRIDE",
     "GLX: Failed to create context: GLXBadFBConfig", true},
};

INSTANTIATE_TEST_SUITE_P(Causes, StartupFailure, ::testing::ValuesIn(Startups),
                         [](const ::testing::TestParamInfo<StartupCase>& row) { return std::string(row.param.Name); });

}  // namespace
