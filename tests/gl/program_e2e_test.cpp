#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "TemporaryFolder.h"
#include "TestFiles.h"

// Runs the real program as a child process under the suite's X server.

namespace fs = std::filesystem;

namespace {

// The repository root: the parent of the build folder holding the program.
fs::path RepositoryRoot() { return fs::canonical(fs::path(RENDERDEMO_BINARY).parent_path().parent_path()); }

// A folder of the test's own holding Resources/ as a link to the
// repository's: a program that takes it as its resource root writes its
// screenshots there, not into the checkout.
struct OwnResourceRoot {
    OwnResourceRoot() { fs::create_directory_symlink(RepositoryRoot() / "Resources", Folder / "Resources"); }
    TemporaryFolder Folder{"e2e-root"};
};

// One run of `binary` in the background, from `folder`, on an X server of its
// own, with its output and exit code in files; the window is found by its title.
class Child {
public:
    Child(const std::string& args, const fs::path& folder, const fs::path& binary = RENDERDEMO_BINARY)
        : Log(Files / "program.log") {
        const std::string start = "(cd '" + folder.string() + "' && DISPLAY=" + Display.Name + " '" + binary.string() +
                                  "' " + args + " > '" + Log.string() + "' 2>&1 < /dev/null; echo $? > '" + Rc() +
                                  "') &";
        Started = !Display.Name.empty() && std::system(start.c_str()) == 0;
        const std::string window =
            X("timeout 60 xdotool search --sync --name '^Assessment 3 - Quillbrook$' | head -n 1");
        Window = window.substr(0, window.find('\n'));
    }
    ~Child() {
        if (ExitCode() < -1) Key("Escape");  // still running after a failed check
        WaitForExit();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Ready() const { return Started && !Window.empty(); }
    void Key(const std::string& keys) const { X("xdotool key --delay 0 --window " + Window + " " + keys); }
    // Runs an X tool on the program's display; its standard output.
    std::string X(const std::string& command) const { return Shell("DISPLAY=" + Display.Name + " " + command); }
    // The program's exit code, -2 while it runs.
    int ExitCode() const {
        const std::string rc = Shell("cat '" + Rc() + "' 2>/dev/null");
        return rc.empty() ? -2 : std::stoi(rc);
    }
    int WaitForExit(int seconds = 60) const {
        for (int i = 0; i < seconds * 10; ++i) {
            if (const int rc = ExitCode(); rc != -2) return rc;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -2;
    }
    // Waits until the output holds `text`; the output so far.
    std::string WaitForOutput(const std::string& text, int seconds = 60) const {
        std::string out;
        for (int i = 0; i < seconds * 10; ++i) {
            out = Output();
            if (out.find(text) != std::string::npos || ExitCode() != -2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return out;
    }
    std::string Output() const { return Shell("cat '" + Log.string() + "'"); }

    std::string Window;

private:
    std::string Rc() const { return Log.string() + ".rc"; }
    PrivateDisplay Display;
    TemporaryFolder Files{"e2e"};
    fs::path Log;
    bool Started = false;
};

TEST(Program, OpensItsWindowAndEscapeExitsWithZero) {
    Child child("", RepositoryRoot());
    ASSERT_TRUE(child.Ready()) << "window not found";
    const std::string geometry = child.X("xdotool getwindowgeometry " + child.Window);
    EXPECT_NE(geometry.find("1920x1080"), std::string::npos) << geometry;

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    child.Key("Escape");
    const int rc = child.WaitForExit();
    ASSERT_NE(rc, -2) << "program did not exit after Escape";
    EXPECT_EQ(rc, 0) << child.Output();
}

// Started from another folder the program finds the resources beside its
// build folder, says so, and runs without a resource error; F12 writes the
// frame as a PNG under the root's screenshots/ and prints its path. The
// program is a copy in build/ of a root of the test's own.
TEST(Program, FromAnotherFolderRunsAndF12SavesTheFrameAsPng) {
    const OwnResourceRoot root;
    const fs::path top = fs::canonical(root.Folder.Path());
    fs::create_directories(top / "build");
    fs::create_directories(top / "elsewhere");
    fs::copy_file(RENDERDEMO_BINARY, top / "build/renderdemo");
    Child child("--scene 6", top / "elsewhere", top / "build/renderdemo");
    ASSERT_TRUE(child.Ready()) << "window not found";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    child.Key("F12");
    const std::string saved = "Screenshot saved: " + (top / "screenshots/scene6_").string();
    std::string out = child.WaitForOutput(saved);
    child.Key("Escape");
    EXPECT_EQ(child.WaitForExit(), 0);
    out = child.Output();

    EXPECT_EQ(out.rfind("No Resources/ folder in the working directory; using the one in " + top.string() + "\n", 0),
              0u)
        << out;
    for (const char* fault : {"rror", "ailed", "Filed", "laod"})
        EXPECT_EQ(out.find(fault), std::string::npos) << "a resource fault was reported:\n" << out;
    const size_t at = out.find(saved);
    ASSERT_NE(at, std::string::npos) << out;
    const size_t start = at + std::string("Screenshot saved: ").size();
    const std::string path = out.substr(start, out.find('\n', at) - start);
    EXPECT_EQ(path.substr(path.size() - 4), ".png");
    int width = 0, height = 0, channels = 0;
    EXPECT_EQ(stbi_info(path.c_str(), &width, &height, &channels), 1) << path;
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    long sum = 0;
    for (int i = 0; i < width * height * 3; i += 97) sum += pixels[i];
    stbi_image_free(pixels);
    EXPECT_GT(sum, 1000) << "the saved frame is not black";
}

// F5 in the running program rebuilds every shader program from its files
// and says how many; the files unchanged, none is kept back.
TEST(Program, F5RebuildsTheShaderPrograms) {
    const OwnResourceRoot root;
    Child child("--scene 6", root.Folder.Path());
    ASSERT_TRUE(child.Ready()) << "window not found";
    std::string out;
    // Pressed again until answered: a press while the scene is still being built can be lost.
    for (int attempt = 0; attempt < 12 && out.find("F5: ") == std::string::npos; ++attempt) {
        child.Key("F5");
        out = child.WaitForOutput("F5: ", 5);
    }
    child.Key("Escape");
    EXPECT_EQ(child.WaitForExit(), 0);
    out = child.Output();
    EXPECT_TRUE(std::regex_search(out, std::regex("F5: [1-9][0-9]* shader programs rebuilt, 0 kept as they were\n")))
        << out;
}

bool FolderIsEmptyOrMissing(const fs::path& folder) {
    std::error_code error;
    return !fs::exists(folder, error) || fs::is_empty(folder, error);
}

// In the slowest scene (a frame takes seconds on a software renderer) F12
// and Escape arrive together, in one event poll. Escape must end the
// program before that frame is drawn, so the screenshot is never taken.
TEST(Program, EscapeInASlowSceneActsBeforeAnotherFrame) {
    const OwnResourceRoot root;
    Child child("--scene 3", root.Folder.Path());
    ASSERT_TRUE(child.Ready()) << "window not found";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    child.Key("F12 Escape");
    EXPECT_EQ(child.WaitForExit(), 0) << child.Output();
    // No bound on the seconds it took: a loaded machine makes any bound
    // fail, and a frame drawn after Escape shows as the screenshot it takes.
    EXPECT_EQ(child.Output().find("Screenshot saved"), std::string::npos) << "a frame ran after Escape";
    EXPECT_TRUE(FolderIsEmptyOrMissing(root.Folder.Path() / "screenshots")) << "a frame ran after Escape";
}

// A one-frame benchmark of one scene: the table on the console and a CSV
// row per scene, written relative to the folder the program started in.
TEST(Program, BenchmarkPrintsTheTableAndWritesCsv) {
    const TemporaryFolder files("e2e-bench");
    const fs::path& folder = files.Path();
    const std::string output = Shell("cd '" + folder.string() + "' && timeout 300 '" + RENDERDEMO_BINARY +
                                     "' --benchmark --frames 2 --scenes 6 --csv out.csv < /dev/null 2>&1; echo rc=$?");
    std::ifstream csv(folder / "out.csv");
    std::string header, row, extra;
    std::getline(csv, header);
    std::getline(csv, row);
    const bool more = static_cast<bool>(std::getline(csv, extra));

    EXPECT_NE(output.find("rc=0"), std::string::npos) << output;
    EXPECT_NE(output.find("Renderer: "), std::string::npos) << output;
    EXPECT_NE(output.find("\n6     Scene 1 "), std::string::npos) << output;
    EXPECT_EQ(header.rfind("scene,title,enter_ms,", 0), 0u) << header;
    EXPECT_EQ(row.rfind("6,\"Scene 1\",", 0), 0u) << row;
    EXPECT_FALSE(more) << "one row for the one scene";
}

TEST(Program, WithoutADisplayReportsTheWindowFailureAndExitsWithMinusOne) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 " + std::string(RENDERDEMO_BINARY) +
                                " < /dev/null 2>/dev/null; echo \"rc=$?\"";
    const std::string output = Shell(command);
    EXPECT_NE(output.find("GLFW fialed to initialize properly. Terminating program.\n"), std::string::npos) << output;
    EXPECT_NE(output.find("rc=255"), std::string::npos) << output;
}

}  // namespace
