#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"
#include "TestFiles.h"

// Real key taps (xdotool, through the X server) reach the running program
// while slow scenes render: every tap must show on screen.

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Fills the working folder `root`: its Resources/ links the repository's,
// except for the generated maps, which are copied: scene 8 rewrites them and
// other tests running beside this one read them. The noise map starts flat,
// so no ridge of a random map stands between a camera and what a tap changes
// (scene 5's screen quad); scene 8 replaces it with a random one, as it
// always does.
void FillWorkFolder(const fs::path& root) {
    const fs::path repo = fs::current_path() / "Resources";
    fs::create_directories(root / "Resources/Textures");
    for (const auto& entry : fs::directory_iterator(repo))
        if (entry.path().filename() != "Textures")
            fs::create_directory_symlink(entry.path(), root / "Resources" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(repo / "Textures")) {
        const fs::path target = root / "Resources/Textures" / entry.path().filename();
        if (entry.path().filename() == "Generated")
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        else if (entry.is_directory())
            fs::create_directory_symlink(entry.path(), target);
        else
            fs::create_symlink(entry.path(), target);
    }
    std::ofstream(root / "Resources/Textures/Generated/PerlinMap.raw", std::ios::binary | std::ios::trunc)
        << std::string(512 * 512, '\0');
}

// The window's picture, shrunk to 192 x 108 RGB. A grab can fail while the
// X server is busy; it is tried again, so a picture is always whole.
std::vector<unsigned char> Shot(const std::string& window) {
    std::string bytes;
    for (int attempt = 0; attempt < 20 && bytes.size() != 192 * 108 * 3; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        bytes = Shell("timeout 20 import -window " + window + " -resize 192x108! -depth 8 rgb:- 2>/dev/null");
    }
    return {bytes.begin(), bytes.end()};
}

// Share of pixels whose colour moved by more than 24 levels in a channel.
double ChangedShare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;  // no window to compare
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        bool moved = false;
        for (size_t c = 0; c < 3; ++c) moved |= std::abs(int(a[i + c]) - int(b[i + c])) > 24;
        changed += moved ? 1 : 0;
    }
    return double(changed) / double(a.size() / 3);
}

// What a scene shows by itself over a few shots: per channel, the darkest and
// brightest value each pixel took. A pixel whose range stays within 24 levels
// is still; the rest belong to the scene's animation (the test bench's
// spinning cube covers more than half of its picture).
struct Envelope {
    std::vector<unsigned char> Low, High;
    std::vector<bool> Still;
    size_t StillCount = 0;

    explicit Envelope(const std::vector<std::vector<unsigned char>>& shots) : Low(shots.front()), High(shots.front()) {
        for (const auto& shot : shots)
            for (size_t i = 0; i < shot.size() && i < Low.size(); ++i) {
                Low[i] = std::min(Low[i], shot[i]);
                High[i] = std::max(High[i], shot[i]);
            }
        for (size_t i = 0; i + 2 < Low.size(); i += 3) {
            bool still = true;
            for (size_t c = 0; c < 3; ++c) still &= High[i + c] - Low[i + c] <= 24;
            Still.push_back(still);
            StillCount += still ? 1 : 0;
        }
    }

    // Share of the still pixels that left their range by more than 24 levels.
    double Escaped(const std::vector<unsigned char>& shot) const {
        if (shot.size() != Low.size() || StillCount == 0) return 0.0;
        size_t escaped = 0;
        for (size_t p = 0; p < Still.size(); ++p) {
            if (!Still[p]) continue;
            bool out = false;
            for (size_t c = 0; c < 3; ++c) {
                const int v = shot[3 * p + c];
                out |= v < int(Low[3 * p + c]) - 24 || v > int(High[3 * p + c]) + 24;
            }
            escaped += out ? 1 : 0;
        }
        return double(escaped) / double(StillCount);
    }
};

// Share of pixels that are (nearly) black.
double BlackShare(const std::vector<unsigned char>& rgb) {
    size_t black = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) black += rgb[i] + rgb[i + 1] + rgb[i + 2] < 30 ? 1 : 0;
    return rgb.empty() ? 1.0 : double(black) / double(rgb.size() / 3);
}

// The program runs on an X server of the test's own: pictures of its window
// are grabbed from the screen, where another program's window could cover it.
class KeyTaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Display.Name.empty()) << "Xvfb did not start";
        if (const char* display = std::getenv("DISPLAY")) SharedDisplay = display;
        setenv("DISPLAY", Display.Name.c_str(), 1);  // for the program and every X tool the test runs
        FillWorkFolder(Work);
        Log = (Work / "program.log").string();
        const std::string start = "(cd " + Work.string() + " && " + std::string(RENDERDEMO_BINARY) + " > " + Log +
                                  " 2>&1 < /dev/null; echo $? > " + Log + ".rc) &";
        ASSERT_EQ(std::system(start.c_str()), 0);
        const std::string found =
            Shell("timeout 60 xdotool search --sync --name '^Assessment 3 - Quillbrook$' | head -n 1");
        ASSERT_FALSE(found.empty()) << "window not found";
        Window = found.substr(0, found.find('\n'));
        Shell("timeout 10 xdotool windowfocus --sync " + Window + " 2>/dev/null");
    }
    void TearDown() override {
        if (!Window.empty() && ExitCode().empty()) Shell("timeout 10 xdotool key --window " + Window + " Escape");
        for (int i = 0; i < 600 && ExitCode().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (SharedDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", SharedDisplay.c_str(), 1);
    }

    std::string ExitCode() const { return Shell("cat " + Log + ".rc 2>/dev/null"); }

    // Holds the key for 0.1 s: shorter than most frames of the slow scenes.
    void Tap(const std::string& key) {
        // Escape may close the window before the key is released: no error for that.
        Shell("timeout 10 xdotool keydown --window " + Window + " " + key + " sleep 0.1 keyup --window " + Window +
              " " + key + " 2>/dev/null");
    }

    // Waits for the picture to settle (three shots 1.2 s apart that agree,
    // or ten shots for a scene that never holds still) and records what the
    // scene's own animation does: the range of its last three shots, and how
    // much of that range's still part a fourth shot leaves. So animation is
    // not mistaken for the effect of a tap. A new scene's first frame is drawn
    // before its camera has matrices: the sky is not in it, the picture is
    // mostly black, and it can last many seconds while llvmpipe compiles the
    // scene's shaders. Unless the picture is meant to be dark (wireframe),
    // settling also waits for that frame to pass.
    Envelope SettledScene(bool dark = false) {
        std::vector<std::vector<unsigned char>> recent = {Shot(Window)};
        int calm = 0;
        for (int i = 0; i < 40; ++i) {
            const bool firstFrame = !dark && BlackShare(recent.back()) > 0.5;
            if (!firstFrame && (calm >= 2 || i >= 10)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            recent.push_back(Shot(Window));
            if (recent.size() > 3) recent.erase(recent.begin());
            calm = ChangedShare(recent[recent.size() - 2], recent.back()) < 0.05 ? calm + 1 : 0;
        }
        Envelope scene(recent);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        Noise = scene.Escaped(Shot(Window));
        return scene;
    }

    // True once the still part of the scene changes well beyond what its own
    // animation changes. The largest change seen is kept in Seen for the
    // failure message.
    bool PictureChanges(const Envelope& before, double seconds) {
        const double needed = std::min(std::max(0.15, 2.0 * Noise + 0.05), 0.9);
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        Seen = 0.0;
        while (Clock::now() < end) {
            const double share = before.Escaped(Shot(Window));
            Seen = std::max(Seen, share);
            if (share > needed) {
                std::printf("changed %.2f (animation alone %.2f)\n", share, Noise);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    }

    double Noise = 0.0;
    double Seen = 0.0;

    PrivateDisplay Display;
    std::string SharedDisplay;
    TemporaryFolder Folder{"keys-e2e"};
    const fs::path Work = Folder.Path();
    std::string Log, Window;
};

TEST_F(KeyTaps, EveryShortTapShowsOnScreen) {
    // Each step taps one key and expects the picture to change: digits switch
    // scenes (from the slowest ones: a tap must not be lost while a frame
    // takes seconds), Tab cycles scene 5's effects and scene 4's G-buffer
    // views, X turns wireframe on and off. X is tapped in scene 7, whose
    // picture holds still: the test bench's blending shapes change much of
    // its picture by themselves. Every digit's own scene switch is covered in
    // the process (app_test, controller_test): here a few taps show the path
    // through the X server.
    const std::vector<std::string> taps = {"5", "Tab", "4", "Tab", "7", "x", "x"};
    bool wireframe = false;
    for (const std::string& key : taps) {
        const Envelope before = SettledScene(wireframe);
        ASSERT_GT(before.StillCount, before.Still.size() / 10)
            << "before the tap of " << key << ", almost nothing holds still";
        if (key == "x") wireframe = !wireframe;
        Tap(key);
        if (!PictureChanges(before, 60.0)) {
            TemporaryFolder failed("keys-" + key);  // kept, for a person to look at
            failed.Keep();
            const std::string shot = failed.File("window.png");
            Shell("timeout 20 import -window " + Window + " " + shot);
            ADD_FAILURE() << "tap of " << key << " did not change the picture (at most " << Seen
                          << " of its still part changed, animation alone " << Noise << ", still part "
                          << before.StillCount << " of " << before.Still.size() << " pixels); it shows " << shot;
        }
        ASSERT_TRUE(ExitCode().empty()) << "program ended after the tap of " << key << ":\n" << Shell("cat " + Log);
    }
    // C shows the cursor, which a screenshot of the window does not hold; the
    // program must still answer the next key after it.
    Tap("c");
    const Envelope before = SettledScene();
    Tap("6");
    EXPECT_TRUE(PictureChanges(before, 60.0)) << "no switch after C";

    Tap("Escape");
    std::string rc;
    for (int i = 0; i < 600 && rc.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rc = ExitCode();
    }
    ASSERT_FALSE(rc.empty()) << "Escape did not close the program";
    EXPECT_EQ(std::stoi(rc), 0) << Shell("cat " + Log);
}

}  // namespace
