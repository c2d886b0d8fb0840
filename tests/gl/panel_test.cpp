// The settings panel over real frames: where it draws, that the frame after
// it is the frame without it, that pass times add up, that F5's reload
// changes what an edited shader draws and keeps what a broken one drew, and
// the loading frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "TemporaryFolder.h"
#include "app/App.h"
#include "app/FramePasses.h"
#include "app/Panel.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "gpu/DrawCounter.h"
#include "gpu/PassTimer.h"
#include "gpu/Shader.h"

namespace fs = std::filesystem;

namespace {

constexpr int Width = 1920, Height = 1080;

// Pixels (of a bottom-up RGBA frame) that differ between two frames, inside
// and outside a window rectangle given top-left origin as the panel reports it.
struct Changed {
    int Inside = 0, Outside = 0;
};
Changed ChangedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                      const SettingsPanel::Rect& rect) {
    Changed changed;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const size_t i = (static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
            const float top = static_cast<float>(Height - 1 - y);
            const bool inside = x >= rect.X && x < rect.X + rect.Width && top >= rect.Y && top < rect.Y + rect.Height;
            ++(inside ? changed.Inside : changed.Outside);
        }
    return changed;
}

PanelView ViewOf(int id) {
    PanelView view;
    view.SceneId = id;
    view.Title = "Demo 3, Scene 1: Shadow Mapping";
    view.Purpose = "Shadow mapping: a depth pass from the directional light before the lit pass";
    view.DrawCalls = 42;
    view.Keys = {{"X", "wireframe"}, {"Escape", "quit"}};
    return view;
}

// The scene's own drawing, as the frame loop does it after the update.
std::vector<unsigned char> SceneFrame() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
        Log::Capture quiet;  // the scenes' one-time uniform notices
        CurrentScene->Render();
    }
    return ReadFramePixels();
}

TEST(SettingsPanel, DrawsOnlyInsideItsWindowAndNothingWhileHidden) {
    SettingsPanel panel;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<unsigned char> before = ReadFramePixels();
    panel.Draw(MainWindow, ViewOf(1), {{"lit pass", 12.0}}, "clock");
    EXPECT_EQ(ChangedPixels(before, ReadFramePixels(), {0, 0, Width, Height}).Inside, 0) << "hidden at start";

    panel.Toggle(MainWindow);
    ASSERT_TRUE(panel.IsShown());
    for (double t : {0.02, 0.03, 0.5}) panel.AddFrameTime(t);
    panel.Draw(MainWindow, ViewOf(1), {{"shadow depth", 3.0}, {"lit pass", 12.0}}, "clock");
    const SettingsPanel::Rect rect = panel.LastRect();
    EXPECT_LT(rect.X, 100.0f) << "top left";
    EXPECT_LT(rect.Y, 100.0f) << "top left";
    EXPECT_GT(rect.Width, 200.0f);
    EXPECT_GT(rect.Height, 300.0f) << "three open sections";
    const Changed changed = ChangedPixels(before, ReadFramePixels(), rect);
    EXPECT_GT(changed.Inside, 20000);
    EXPECT_EQ(changed.Outside, 0);
    EXPECT_EQ(panel.PlotTimes().size(), 3u);
    panel.ResetStats();
    EXPECT_TRUE(panel.PlotTimes().empty()) << "a new scene starts its statistics again";
    EXPECT_EQ(panel.Times().Size(), 0u);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

// The panel library binds its own program, texture, buffers and vertex
// array, behind the binding cache: the scene's next frame must be the frame
// it draws without the panel.
TEST(SettingsPanel, TheSceneFrameAfterThePanelIsTheFrameWithoutIt) {
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(9);  // 3D textures, fog, textured spheres: many units and programs
    }
    ASSERT_NE(CurrentScene, nullptr);
    const std::vector<unsigned char> without = SceneFrame();

    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, ViewOf(9), {}, "clock");
    const SettingsPanel::Rect rect = panel.LastRect();
    const std::vector<unsigned char> after = SceneFrame();
    const Changed changed = ChangedPixels(without, after, {0, 0, 0, 0});
    EXPECT_EQ(changed.Outside, 0) << "pixels that differ from the frame drawn without the panel";
    EXPECT_GT(rect.Width, 0.0f);
    panel.Release();
    ResetSceneGlobals();
}

// The benchmark sets the clock back to 0 for every scene and steps it
// itself, and frames can be drawn again at one time: the panel keeps drawing.
TEST(SettingsPanel, DrawsOnWhenTheClockStandsStillOrGoesBack) {
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    const double start = glfwGetTime();
    for (const double at : {5.0, 5.0, 1.0, 0.0, 0.0, 2.0}) {
        glfwSetTime(at);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const std::vector<unsigned char> before = ReadFramePixels();
        panel.Draw(MainWindow, ViewOf(1), {{"lit pass", 12.0}}, "clock");
        EXPECT_GT(ChangedPixels(before, ReadFramePixels(), {0, 0, Width, Height}).Inside, 0) << "clock at " << at;
    }
    panel.Release();
    glfwSetTime(start);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

TEST(PassTimer, PassesOfAFrameArePositiveAndAddUpToNoMoreThanTheFrame) {
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(1);
    }
    ASSERT_NE(CurrentScene, nullptr);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    PassTimer timer(PassClockFor(renderer ? renderer : ""));
    double longestFrameMs = 0.0;
    for (int frame = 0; frame < 3; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        FramePassTimer = &timer;
        timer.BeginFrame("update");
        RunFrame();
        MarkPass("present");
        glfwSwapBuffers(MainWindow);
        timer.EndFrame();
        FramePassTimer = nullptr;
        timer.Finish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        longestFrameMs = std::max(longestFrameMs, ms);
        const std::vector<PassTime>& passes = timer.Latest();
        double sum = 0.0;
        std::vector<std::string> names;
        for (const PassTime& pass : passes) {
            EXPECT_GT(pass.Ms, 0.0) << pass.Name;
            sum += pass.Ms;
            names.push_back(pass.Name);
        }
        EXPECT_LE(sum, ms) << "frame " << frame;
        for (const char* expected : {"update", "clear", "shadow depth", "lit pass", "labels", "present"})
            EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
        EXPECT_EQ(std::find(names.begin(), names.end(), "scene"), names.end())
            << "a scene that names its passes has no unnamed one in front";
    }
    EXPECT_EQ(timer.History().size(), 3u);
    EXPECT_GT(longestFrameMs, 0.0);
    ResetSceneGlobals();
}

// A working folder whose Resources/ links every real resource but holds
// its own copy of the shaders, which the test may edit.
class ShaderWorkspace {
public:
    ShaderWorkspace() : Previous(fs::current_path()), Root(Folder.Path()) {
        fs::create_directories(Root / "Resources");
        for (const auto& entry : fs::directory_iterator(Previous / "Resources"))
            if (entry.path().filename() != "Shaders")
                fs::create_directory_symlink(fs::absolute(entry.path()), Root / "Resources" / entry.path().filename());
        fs::copy(Previous / "Resources/Shaders", Root / "Resources/Shaders", fs::copy_options::recursive);
        fs::current_path(Root);
    }
    ~ShaderWorkspace() {
        ResetSceneGlobals();  // the scene holds files of the folder
        fs::current_path(Previous);
    }
    // Replaces `from` with `to` in a shader file of the copy.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        const fs::path path = Root / "Resources/Shaders" / file;
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        std::string source = text.str();
        const size_t at = source.rfind(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << path;
        source.replace(at, from.size(), to);
        std::ofstream(path, std::ios::trunc) << source;
    }
    fs::path Previous;
    TemporaryFolder Folder{"reload"};
    fs::path Root;
};

int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    return ChangedPixels(a, b, {0, 0, 0, 0}).Outside;
}

TEST(ShaderReload, AnEditShowsABrokenStageKeepsTheOldProgramAndNamesItsFile) {
    ShaderWorkspace workspace;
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(6);  // the rim-lit gun with its outline
    }
    ASSERT_NE(CurrentScene, nullptr);
    const std::vector<unsigned char> before = SceneFrame();

    // Unchanged files: every uniform the scene sent once (lights, rim,
    // samplers) carries over, so the picture stays exactly the same.
    const ShaderReload same = [] {
        Log::Capture quiet;
        return ReloadLiveShaders();
    }();
    EXPECT_TRUE(same.Failures.empty());
    EXPECT_GT(same.Reloaded, 2);
    EXPECT_EQ(Differing(before, SceneFrame()), 0) << "a reload of unchanged files";

    // The outline's stage edited: its colour changes, nothing else does.
    workspace.Edit("StencilOutline.fs", "vec4(OutlineColor, 1.0)", "vec4(OutlineColor.brg, 1.0)");
    const ShaderReload edited = [] {
        Log::Capture quiet;
        return ReloadLiveShaders();
    }();
    EXPECT_TRUE(edited.Failures.empty());
    const std::vector<unsigned char> green = SceneFrame();
    EXPECT_GT(Differing(before, green), 500) << "the outline turned green";

    // A syntax error: the program drawn before stays, the report names the file.
    workspace.Edit("StencilOutline.fs", "void main", "void main(");
    ExpectGlErrors compilerReport;  // the driver reports the syntax error through the debug output too
    Log::Capture log;
    ShaderReload broken = ReloadLiveShaders();
    const std::string console = log.Out();
    compilerReport.Take();
    ASSERT_EQ(broken.Failures.size(), 1u);
    EXPECT_NE(broken.Failures[0].find("StencilOutline.fs"), std::string::npos) << broken.Failures[0];
    EXPECT_NE(console.find("StencilOutline.fs"), std::string::npos) << "and on the console";
    EXPECT_EQ(Differing(green, SceneFrame()), 0) << "the broken stage changed the picture";
    ResetSceneGlobals();
}

TEST(LoadingFrame, SaysWhichSceneLoadsAcrossTheMiddleOfABlackFrame) {
    glClearColor(0.3f, 0.6f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    DrawLoadingFrame(3);
    const std::vector<unsigned char> frame = ReadFramePixels();
    int lit = 0, litOutsideTheMiddle = 0, green = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = &frame[(static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4];
            if (p[0] > 128) {
                ++lit;
                if (y < Height / 2 - 60 || y > Height / 2 + 60) ++litOutsideTheMiddle;
            }
            green += p[0] == 77 && p[1] == 153 && p[2] == 26;
        }
    EXPECT_GT(lit, 2000) << "a line of text";
    EXPECT_EQ(litOutsideTheMiddle, 0);
    EXPECT_EQ(green, 0) << "the frame is cleared first";
}

}  // namespace

namespace {

// A view with settings, a long guide and a long file list: more than one
// screen's height, so the panel scrolls.
struct LongView {
    bool Check = true;
    float Amount = 0.5f;
    SceneSettings Settings;
    SceneGuide Guide;
    PanelView View = ViewOf(1);
    LongView() {
        Settings.Check("First setting", Check);
        Settings.Slider("Second setting", Amount, 0.0f, 1.0f);
        Guide.How(std::string(2000, 'x'));
        for (int i = 0; i < 5; ++i) Guide.Try("Try " + std::to_string(i));
        Guide.View("Somewhere", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
        View.Settings = &Settings;
        View.Guide = &Guide;
        for (int i = 0; i < 60; ++i) View.Code.push_back({"shaders/File" + std::to_string(i) + ".fs", "What it does."});
    }
};

}  // namespace

// A setting that adds or removes a pass must not move the controls under the
// pointer: the settings stand above every row that comes and goes.
TEST(SettingsPanel, SettingsStayPutWhilePassesComeAndGo) {
    LongView view;
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    std::vector<float> rows;
    for (const std::vector<PassTime>& passes :
         {std::vector<PassTime>{{"lit pass", 12.0}},
          std::vector<PassTime>{{"shadow depth", 3.0}, {"lit pass", 12.0}, {"shadow map inset", 1.0}},
          std::vector<PassTime>{{"lit pass", 12.0}}}) {
        panel.Draw(MainWindow, view.View, passes, "clock");
        const SettingsPanel::Rect* row = panel.ItemRect("setting:Second setting");
        ASSERT_NE(row, nullptr);
        rows.push_back(row->Y);
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[1], rows[2]);
    // Every pass seen since the scene was entered keeps its row.
    EXPECT_EQ(panel.PassRows(), (std::vector<std::string>{"lit pass", "shadow depth", "shadow map inset"}));
    panel.ResetStats();
    EXPECT_TRUE(panel.PassRows().empty()) << "a new scene starts its rows again";
    panel.Release();
}

TEST(SettingsPanel, TheWheelScrollsThePanelUnderThePointer) {
    LongView view;
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, view.View, {}, "clock");
    ASSERT_EQ(panel.ScrollY(), 0.0f);
    const SettingsPanel::Rect rect = panel.LastRect();
    ASSERT_GE(rect.Y + rect.Height, 1000.0f) << "the panel must fill the screen's height to scroll";
    panel.HoldPointer(rect.X + 100.0, rect.Y + 300.0, 1);
    panel.ForwardScroll(MainWindow, 0.0, -5.0);
    panel.Draw(MainWindow, view.View, {}, "clock");
    EXPECT_GT(panel.ScrollY(), 50.0f);
    // Outside the panel the wheel scrolls nothing.
    const float scrolled = panel.ScrollY();
    panel.HoldPointer(1500.0, 500.0, 1);
    panel.ForwardScroll(MainWindow, 0.0, -5.0);
    panel.Draw(MainWindow, view.View, {}, "clock");
    EXPECT_EQ(panel.ScrollY(), scrolled);
    panel.Release();
}

// A click in the guide's scene list asks for that scene, as its digit key
// does; the click lands where the button went down even when the pointer
// has moved on by the frame that reads it.
TEST(SettingsPanel, ClickingASceneOfTheGuideListAsksForIt) {
    LongView view;
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, view.View, {}, "clock");
    const SettingsPanel::Rect* item = panel.ItemRect("scene:3");
    ASSERT_NE(item, nullptr);
    panel.ForwardMouseButton(MainWindow, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    panel.HoldPointer(item->X + item->Width / 2.0, item->Y + item->Height / 2.0, 1);
    panel.ForwardMouseButton(MainWindow, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    panel.Draw(MainWindow, view.View, {}, "clock");
    panel.Draw(MainWindow, view.View, {}, "clock");
    EXPECT_EQ(panel.TakeRequests().Scene, 3);
    EXPECT_EQ(panel.TakeRequests().Scene, -1) << "a request is acted on once";
    panel.Release();
}

// A clicked scene of the list is entered between frames, as ChangeScene does for its key.
TEST(SettingsPanel, ASceneRequestedByTheListIsEntered) {
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(6);
    }
    PanelRequests requests;
    requests.Scene = 0;
    ActOnPanelRequests(requests);
    EXPECT_EQ(CurrentSceneId, 0);
    ResetSceneGlobals();
}

// A failed reload's report stands first, above the settings, until a reload succeeds.
TEST(SettingsPanel, AFailedReloadStandsAtTheTopUntilAReloadSucceeds) {
    LongView view;
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, view.View, {}, "clock");
    const float settingsAlone = panel.ItemRect("setting:First setting")->Y;
    panel.SetReloadLog({"F5: 3 shader programs rebuilt, 1 kept as they were", "shaders/Terrain.fs:12: error"}, true);
    panel.Draw(MainWindow, view.View, {}, "clock");
    EXPECT_TRUE(panel.ShowsReloadError());
    EXPECT_GT(panel.ItemRect("setting:First setting")->Y, settingsAlone + 20.0f)
        << "the report stands above the settings";
    panel.SetReloadLog({"F5: 4 shader programs rebuilt, 0 kept as they were"}, false);
    panel.Draw(MainWindow, view.View, {}, "clock");
    EXPECT_FALSE(panel.ShowsReloadError());
    EXPECT_EQ(panel.ItemRect("setting:First setting")->Y, settingsAlone) << "a successful reload reports at the end";
    panel.Release();
}
