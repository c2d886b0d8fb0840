#include "app/App.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/Benchmark.h"
#include "app/CommandLine.h"
#include "app/DriverPin.h"
#include "app/FrameBreakdown.h"
#include "app/FrameCapture.h"
#include "app/FramePasses.h"
#include "app/FrameStats.h"
#include "app/MemoryRelease.h"
#include "app/Overdraw.h"
#include "app/Overlay.h"
#include "app/Panel.h"
#include "app/ResourceRoot.h"
#include "app/Scene.h"
#include "app/SceneTable.h"
#include "core/Log.h"
#include "gpu/DrawCounter.h"
#include "gpu/Files.h"
#include "gpu/PassTimer.h"
#include "gpu/QueueLimit.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "input/Controller.h"
#include "input/KeyTable.h"
#include "text/TextLabel.h"

GLFWwindow* MainWindow = nullptr;
std::shared_ptr<Scene> CurrentScene;
std::shared_ptr<Scene> RetiredScene;
int CurrentSceneId = 0;  // UseSceneTable puts it one past the last id

void (*BeforeSceneInit)(int id) = nullptr;

void ChangeScene(int id) {
    if (id == CurrentSceneId) return;
    std::shared_ptr<Scene> next = MakeScene(id);
    if (!next) return;  // no scene has this id
    if (BeforeSceneInit) BeforeSceneInit(id);
    RetiredScene = CurrentScene;
    CurrentScene = next;
    CurrentScene->Init();
    // The controls take their defaults now, before a key (Tab) can move a value.
    CurrentScene->Controls();
    CurrentScene->PrepareFirstFrame();
    CurrentScene->KeepStartView();
    CurrentSceneId = id;
}

void ApplyGlobalGlState() {
    glViewport(0, 0, 1920, 1080);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void RunFrame() {
    CurrentScene->Update();
    if (RetiredScene) {
        RetiredScene.reset();
        RecycleDriverFrameStores();
        ReturnFreedMemory();
    }
    DrawScene();
}

void DrawScene() {
    MarkPass("clear");
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A scene that names no pass of its own is timed as one pass.
    MarkPass("scene", true);
    // Hold the scene while it renders, so nothing it calls can destroy it.
    std::shared_ptr<Scene> rendering = CurrentScene;
    rendering->Render();
}

namespace {

SettingsPanel Panel;               // F1
bool ScreenshotRequested = false;  // F12, taken when the frame is complete
bool ReloadRequested = false;      // F5, done between frames
// Measures the passes while the panel is shown.
std::unique_ptr<PassTimer> PanelTimer;
double LastTimedFrame = -1.0;
// The loading frame's line, made the first time a scene loads.
std::shared_ptr<TextLabel> LoadingLabel;
// Shader reloads so far (F5); what was read from the shader files is read again after one.
int ReloadCount = 0;

// The application's own keys, then the panel and the scene controllers' dispatcher.
void OnKeyEvent(GLFWwindow* window, int key, int scancode, int action, int mods) {
    const KeyBinding* binding = action == GLFW_PRESS ? FindKeyBinding(key) : nullptr;
    if (binding && binding->Command == KeyCommand::Panel) Panel.Toggle(window);
    if (binding && binding->Command == KeyCommand::ReloadShaders) ReloadRequested = true;
    if (binding && binding->Command == KeyCommand::Screenshot) ScreenshotRequested = true;
    const PanelInputState& state = Panel.InputState();
    if (action == GLFW_PRESS && TogglesPointer(state, key)) Panel.TogglePointer(window);
    const InputRoute route = RouteKey(state, key);
    // Releases reach the panel library too, so it never keeps a key held that
    // was let go while the panel was hidden.
    if (route.Panel || action == GLFW_RELEASE) Panel.ForwardKey(window, key, scancode, action, mods);
    // A release always reaches the scene, so no key stays held down there.
    if (route.Scene || action == GLFW_RELEASE) DispatchKey(window, key, scancode, action, mods);
    KeyboardTaken = !SceneKeysLive(Panel.InputState());
}

void OnCharEvent(GLFWwindow* window, unsigned codepoint) {
    const InputRoute route = RouteChar(Panel.InputState());
    if (route.Panel) Panel.ForwardChar(window, codepoint);
    if (route.Scene) DispatchChar(window, codepoint);
}

void OnMouseButtonEvent(GLFWwindow* window, int button, int action, int mods) {
    const InputRoute route = RouteMouseButton(Panel.InputState());
    if (route.Panel) Panel.ForwardMouseButton(window, button, action, mods);
    if (route.Scene) DispatchMouseButton(window, button, action, mods);
}

void OnScrollEvent(GLFWwindow* window, double x, double y) {
    // The wheel goes where a click would; the scenes do not use it.
    if (RouteMouseButton(Panel.InputState()).Panel) Panel.ForwardScroll(window, x, y);
}

void OnCursorPosEvent(GLFWwindow* window, double x, double y) {
    // The panel library reads the pointer itself each frame.
    if (RouteCursor(Panel.InputState()).Scene) DispatchCursorPos(window, x, y);
}

// The loading frame, then shown at once: a scene's Init can take seconds
// on a software renderer.
void ShowLoadingFrame(int id) {
    DrawLoadingFrame(id);
    glfwSwapBuffers(MainWindow);
}

// The keys that do something in the current scene, for the panel: the key
// table's, with Tab only where the scene acts on it.
std::vector<std::pair<std::string, std::string>> CurrentSceneKeys() {
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string tab = CurrentScene->TabAction();
    for (const KeyBinding& row : KeyTable()) {
        const std::string name = row.Command == KeyCommand::SwitchScene ? KeyList().front().first : row.Name;
        if (row.Command == KeyCommand::SceneAction) {
            if (!tab.empty()) keys.emplace_back(name, tab);
        } else if (row.Command == KeyCommand::Cursor && Panel.InputState().PointerFree) {
            keys.emplace_back(name, "pin the pointer again (the panel keeps it free until then)");
        } else if (row.Command == KeyCommand::Cursor) {
            keys.emplace_back(name, "free the pointer to click the panel");
        } else if (row.Command == KeyCommand::Panel) {
            keys.emplace_back(name, "hide this panel");
        } else {
            keys.emplace_back(name, row.Does);
        }
    }
    return keys;
}

std::string PassClockText(PassClock clock) {
    if (clock == PassClock::FinishedCpu)
        return "Software renderer: each pass is finished (glFinish) and timed on the CPU clock, in one frame a "
               "second; its GPU timestamp queries would time a single tile.";
    return "GPU time from timestamp queries, read back a few frames later.";
}

// The median of the latest measured frames: the last 5 on the CPU clock
// (one frame a second), the last 30 from timestamp queries.
std::vector<PassTime> RecentPasses(const PassTimer& timer) {
    const auto& history = timer.History();
    const size_t keep = timer.Clock() == PassClock::FinishedCpu ? 5 : 30;
    const size_t first = history.size() > keep ? history.size() - keep : 0;
    return MedianPassTimes({history.begin() + static_cast<std::ptrdiff_t>(first), history.end()});
}

// Where the current scene's code is: its class file, then the shader files
// its programs were built from. Read once per scene and after each reload,
// not every frame.
const std::vector<SourceNote>& CurrentSceneCode() {
    static std::vector<SourceNote> notes;
    static std::weak_ptr<Scene> readFor;
    static int readAtReload = -1;
    if (ReloadCount != readAtReload || readFor.lock() != CurrentScene) {
        readFor = CurrentScene;
        readAtReload = ReloadCount;
        notes.clear();
        if (const SceneEntry* entry = FindScene(CurrentSceneId))
            notes.push_back({std::string("src/scenes/") + entry->ClassName + ".cpp",
                             "The scene: Init builds it, Update animates it, Render draws its passes."});
        const std::vector<SourceNote> shaders = Scene::ShaderFiles();
        notes.insert(notes.end(), shaders.begin(), shaders.end());
    }
    return notes;
}

void DrawPanel() {
    if (!Panel.IsShown()) return;
    PanelView view;
    view.SceneId = CurrentSceneId;
    view.Title = SceneTitle(CurrentScene->Labels);
    if (const SceneEntry* entry = FindScene(CurrentSceneId)) {
        view.Technique = entry->Technique;
        view.Purpose = entry->Purpose;
    }
    view.Guide = &CurrentScene->GuideText();
    view.Code = CurrentSceneCode();
    view.DrawCalls = DrawCallCount;
    view.Keys = CurrentSceneKeys();
    view.Settings = &CurrentScene->Controls();
    const PassClock clock = PanelTimer ? PanelTimer->Clock() : PassClock::GpuTimestamps;
    Panel.Draw(MainWindow, view, PanelTimer ? RecentPasses(*PanelTimer) : std::vector<PassTime>{},
               PassClockText(clock));
    KeyboardTaken = !SceneKeysLive(Panel.InputState());
}

// Starts measuring this frame's passes when the panel is shown: every frame
// with timestamp queries, one frame a second when each pass must be finished.
void BeginTimedFrame() {
    FramePassTimer = nullptr;
    if (!Panel.IsShown()) return;
    if (!PanelTimer) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        PanelTimer = std::make_unique<PassTimer>(PassClockFor(renderer ? renderer : ""), true);
    }
    const double now = glfwGetTime();
    if (PanelTimer->Clock() == PassClock::FinishedCpu && LastTimedFrame >= 0.0 && now - LastTimedFrame < 1.0 &&
        now >= LastTimedFrame)
        return;
    LastTimedFrame = now;
    FramePassTimer = PanelTimer.get();
    FramePassTimer->BeginFrame("update");
}

void ReloadShaders() {
    ReloadRequested = false;
    ++ReloadCount;
    const ShaderReload result = ReloadLiveShaders();
    std::vector<std::string> log = {"F5: " + std::to_string(result.Reloaded) + " shader programs rebuilt, " +
                                    std::to_string(result.Failures.size()) + " kept as they were"};
    log.insert(log.end(), result.Failures.begin(), result.Failures.end());
    Log::Out() << log.front() << std::endl;
    Panel.SetReloadLog(std::move(log), !result.Failures.empty());
}

void TakeScreenshot() {
    ScreenshotRequested = false;
    int width = 0, height = 0;
    glfwGetFramebufferSize(MainWindow, &width, &height);
    const std::string path = SaveScreenshot("screenshots", CurrentSceneId, width, height);
    if (!path.empty()) Log::Out() << "Screenshot saved: " << path << std::endl;
}

}  // namespace

void ActOnPanelRequests(const PanelRequests& requests) {
    if (requests.Viewpoint == PanelRequests::StartViewRequest) {
        CurrentScene->GoToStartView();
    } else if (requests.Viewpoint >= 0) {
        const auto& viewpoints = CurrentScene->GuideText().Viewpoints;
        if (static_cast<size_t>(requests.Viewpoint) < viewpoints.size())
            CurrentScene->GoTo(viewpoints[static_cast<size_t>(requests.Viewpoint)]);
    }
    if (requests.Scene >= 0) ChangeScene(requests.Scene);
}

void DrawPanelIfShown() {
    if (!Panel.IsShown()) return;
    MarkPass("panel");
    DrawPanel();
}

void DrawLoadingFrame(int id) {
    const SceneEntry* entry = FindScene(id);
    if (!entry) return;
    if (!LoadingLabel)
        LoadingLabel = std::make_shared<TextLabel>("", "Resources/Fonts/ARIAL.ttf", glm::ivec2(0, 32),
                                                   glm::vec2(-900.0f, 0.0f), glm::vec3(1.0f), glm::vec2(1.0f));
    LoadingLabel->Text = "Loading scene " + std::to_string(id) + ": " + entry->Purpose + "...";
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    LoadingLabel->Draw();
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);  // the label leaves blending off
}

void RunFrameLoop(void (*pollEvents)()) {
    auto frameStart = std::chrono::steady_clock::now();
    while (!glfwWindowShouldClose(MainWindow)) {
        pollEvents();
        // A close request that arrived with this poll (Escape) ends the loop
        // before another update and render, however long a frame takes.
        if (glfwWindowShouldClose(MainWindow)) break;
        if (ReloadRequested) ReloadShaders();
        DrawCallCount = 0;
        const int shownScene = CurrentSceneId;
        ActOnPanelRequests(Panel.TakeRequests());
        BeginTimedFrame();
        RunFrame();
        DrawPanelIfShown();
        if (ScreenshotRequested) TakeScreenshot();
        MarkPass("present");
        glfwSwapBuffers(MainWindow);
        if (FramePassTimer) FramePassTimer->EndFrame();
        FramePassTimer = nullptr;
        // Capture (the panel's frame breakdown): the frame just shown is drawn
        // once more with copies, after its measurement and out of sight.
        if (TakeFrameCaptureRequest()) {
            FrameCapture capture;
            RenderCapturedFrame(capture);
            ShowCapturedFrame(std::move(capture));
        }
        if (TakeOverdrawRequest()) ShowOverdrawView(DrawOverdrawView());
        const auto now = std::chrono::steady_clock::now();
        if (CurrentSceneId != shownScene) {
            // A new scene: its statistics start with its next frame.
            Panel.ResetStats();
            if (PanelTimer) PanelTimer->Clear();
            ForgetCapturedFrame();
        } else {
            Panel.AddFrameTime(std::chrono::duration<double>(now - frameStart).count());
        }
        frameStart = now;
    }
}

namespace {

// What the window library reported, kept to explain a start-up failure.
std::vector<std::string> WindowLibraryErrors;
bool GlVersionRefused = false;

void OnGlfwError(int code, const char* description) {
    // The calls after a failed initialisation each repeat that the library is
    // not initialised; the first error already says why.
    if (code == GLFW_NOT_INITIALIZED || WindowLibraryErrors.size() >= 8) return;
    WindowLibraryErrors.emplace_back(description ? description : "(no description)");
    if (code == GLFW_VERSION_UNAVAILABLE) GlVersionRefused = true;
}

// Start-up failure: report (the fixed message first, then the window
// library's own causes), wait for a key on the console (end of input counts
// as one), shut the window library down.
int FailStartup(const char* message) {
    Log::Out() << message << std::endl;
    for (const std::string& cause : WindowLibraryErrors) Log::Out() << "Cause: " << cause << std::endl;
    if (GlVersionRefused)
        Log::Out() << "The driver does not offer an OpenGL 4.6 core context. Mesa's software renderer (llvmpipe) "
                      "reports 4.5 but runs the demo with MESA_GL_VERSION_OVERRIDE=4.6 "
                      "MESA_GLSL_VERSION_OVERRIDE=460 set (scripts/run.sh sets them)."
                   << std::endl;
    Log::Out() << "Press Enter to continue . . ." << std::endl;
    std::getchar();
    glfwTerminate();
    return -1;
}

}  // namespace

void LeaveScene() {
    RetiredScene.reset();
    CurrentScene.reset();
    CurrentSceneId = SceneCount();
}

void ReleaseScenesAndCloseWindow() {
    LeaveScene();
    Panel.Release();
    ReleaseFrameBreakdown();
    PanelTimer.reset();
    LoadingLabel.reset();
    glfwTerminate();
    MainWindow = nullptr;
}

int RunApplication(const CommandLine& commandLine) {
    CommandLine line = commandLine;
    // A relative CSV path names a file in the folder the program was started from.
    if (line.Benchmark) line.CsvPath = std::filesystem::absolute(line.CsvPath).string();
    if (line.Capture) {
        // The same for the capture's folder; one it cannot write into ends
        // the run before the window opens.
        std::error_code error;
        line.CaptureDir = std::filesystem::absolute(line.CaptureDir, error).string();
        std::filesystem::create_directories(line.CaptureDir, error);
        std::optional<std::string> problem;
        if (error)
            problem = error.message();
        else
            problem = CheckWritable((std::filesystem::path(line.CaptureDir) / "passes.csv").string());
        if (problem) {
            Log::Err() << "Capture: cannot write into " << line.CaptureDir << ": " << *problem << std::endl;
            return 1;
        }
    }
    if (!EnterResourceRoot(line.ResourcesDir, Log::Out(), Log::Err())) return 1;
    glfwSetErrorCallback(OnGlfwError);
    glfwInit();
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
    glfwWindowHint(GLFW_SAMPLES, 4);
    MainWindow = glfwCreateWindow(1920, 1080, "Assessment 3 - Quillbrook", nullptr, nullptr);
    KeepGlDriverLoaded();  // loaded by now, whether or not the window was made
    if (!MainWindow) return FailStartup("GLFW fialed to initialize properly. Terminating program.");

    glfwMakeContextCurrent(MainWindow);
    glewExperimental = GL_TRUE;  // load every core entry point
    if (glewInit() != GLEW_OK) return FailStartup("GLEW failed to initialize properly. Terminating program.");
    // glewInit leaves GL_INVALID_ENUM behind on core profiles; it is not ours to report.
    while (glGetError() != GL_NO_ERROR) {
    }

    glfwSetInputMode(MainWindow, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    glfwSwapInterval(1);
    ApplyGlobalGlState();
    PrepareMipmapGeneration();
    const std::string note = SoftwareRendererNote(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!note.empty()) Log::Out() << note << std::endl;

    glfwSetKeyCallback(MainWindow, OnKeyEvent);
    glfwSetCharCallback(MainWindow, OnCharEvent);
    glfwSetMouseButtonCallback(MainWindow, OnMouseButtonEvent);
    glfwSetCursorPosCallback(MainWindow, OnCursorPosEvent);
    glfwSetScrollCallback(MainWindow, OnScrollEvent);

    if (line.ShowPanel) Panel.Toggle(MainWindow);
    int exitCode = 0;
    if (line.Benchmark) {
        exitCode = RunBenchmark(line);
    } else if (line.Capture) {
        exitCode = RunCapture(line);
    } else {
        BeforeSceneInit = ShowLoadingFrame;
        ChangeScene(line.StartScene);
        RunFrameLoop(glfwPollEvents);
        BeforeSceneInit = nullptr;
    }

    ReleaseScenesAndCloseWindow();
    return exitCode;
}
