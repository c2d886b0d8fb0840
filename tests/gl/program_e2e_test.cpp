#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// Runs the real program as a child process under the suite's X server.

namespace {

std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    pclose(pipe);
    return output;
}

TEST(Program, OpensItsWindowAndEscapeExitsWithZero) {
    const std::string binary = RENDERDEMO_BINARY;
    const std::string log = "/tmp/renderdemo-e2e.log";
    // The child runs in the background; its exit code lands in a file. Its
    // glfwTerminate unloads the GL driver, after which LeakSanitizer cannot
    // tell the driver's exit-time allocations from ours, so leak checking is
    // off for this one process (the test binaries check the project's leaks).
    const std::string start = "(ASAN_OPTIONS=detect_leaks=0 " + binary + " > " + log + " 2>&1 < /dev/null; echo $? > " +
                              log + ".rc) &";
    std::remove((log + ".rc").c_str());
    ASSERT_EQ(std::system(start.c_str()), 0);

    const std::string window =
        Shell("timeout 60 xdotool search --sync --name '^Assessment 3 - Quillbrook$' | head -n 1");
    ASSERT_FALSE(window.empty()) << "window not found";
    const std::string id = window.substr(0, window.find('\n'));
    const std::string geometry = Shell("xdotool getwindowgeometry " + id);
    EXPECT_NE(geometry.find("1920x1080"), std::string::npos) << geometry;

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shell("xdotool key --window " + id + " Escape");
    std::string rc;
    for (int i = 0; i < 600 && rc.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rc = Shell("cat " + log + ".rc 2>/dev/null");
    }
    ASSERT_FALSE(rc.empty()) << "program did not exit after Escape";
    EXPECT_EQ(std::stoi(rc), 0) << Shell("cat " + log);
}

TEST(Program, WithoutADisplayReportsTheWindowFailureAndExitsWithMinusOne) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 " + std::string(RENDERDEMO_BINARY) +
                                " < /dev/null 2>/dev/null; echo \"rc=$?\"";
    const std::string output = Shell(command);
    EXPECT_NE(output.find("GLFW fialed to initialize properly. Terminating program.\n"), std::string::npos) << output;
    EXPECT_NE(output.find("rc=255"), std::string::npos) << output;
}

}  // namespace
