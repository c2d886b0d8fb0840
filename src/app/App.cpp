#include "app/App.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Benchmark.h"
#include "app/CommandLine.h"
#include "app/DriverPin.h"
#include "app/FrameStats.h"
#include "app/MemoryRelease.h"
#include "app/Overlay.h"
#include "app/ResourceRoot.h"
#include "app/Scene.h"
#include "app/SceneTable.h"
#include "gpu/DrawCounter.h"
#include "gpu/Texture.h"
#include "input/Controller.h"
#include "input/KeyTable.h"

GLFWwindow* MainWindow = nullptr;
std::shared_ptr<Scene> CurrentScene;
std::shared_ptr<Scene> RetiredScene;
int CurrentSceneId = 0;  // UseSceneTable puts it one past the last id

void ChangeScene(int id) {
    if (id == CurrentSceneId) return;
    std::shared_ptr<Scene> next = MakeScene(id);
    if (!next) return;  // no scene has this id
    RetiredScene = CurrentScene;
    CurrentScene = next;
    CurrentScene->Init();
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
        ReturnFreedMemory();
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Hold the scene while it renders, so nothing it calls can destroy it.
    std::shared_ptr<Scene> rendering = CurrentScene;
    rendering->Render();
}

namespace {

FrameOverlay Overlay;              // KeyCommand::Overlay
bool ScreenshotRequested = false;  // KeyCommand::Screenshot, taken when the frame is complete

// The application's own keys, then the scene controllers' dispatcher.
void OnKeyEvent(GLFWwindow* window, int key, int scancode, int action, int mods) {
    const KeyBinding* binding = action == GLFW_PRESS ? FindKeyBinding(key) : nullptr;
    if (binding && binding->Command == KeyCommand::Overlay) Overlay.Toggle();
    if (binding && binding->Command == KeyCommand::Screenshot) ScreenshotRequested = true;
    DispatchKey(window, key, scancode, action, mods);
}

void TakeScreenshot() {
    ScreenshotRequested = false;
    int width = 0, height = 0;
    glfwGetFramebufferSize(MainWindow, &width, &height);
    const std::string path = SaveScreenshot("screenshots", CurrentSceneId, width, height);
    if (!path.empty()) std::cout << "Screenshot saved: " << path << std::endl;
}

}  // namespace

void RunFrameLoop(void (*pollEvents)()) {
    auto frameStart = std::chrono::steady_clock::now();
    while (!glfwWindowShouldClose(MainWindow)) {
        pollEvents();
        // A close request that arrived with this poll (Escape) ends the loop
        // before another update and render, however long a frame takes.
        if (glfwWindowShouldClose(MainWindow)) break;
        DrawCallCount = 0;
        RunFrame();
        if (Overlay.IsShown()) Overlay.Draw(CurrentSceneId, SceneTitle(CurrentScene->Labels), DrawCallCount);
        if (ScreenshotRequested) TakeScreenshot();
        glfwSwapBuffers(MainWindow);
        const auto now = std::chrono::steady_clock::now();
        Overlay.AddFrameTime(std::chrono::duration<double>(now - frameStart).count());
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
    std::cout << message << std::endl;
    for (const std::string& cause : WindowLibraryErrors) std::cout << "Cause: " << cause << std::endl;
    if (GlVersionRefused)
        std::cout << "The driver does not offer an OpenGL 4.6 core context. Mesa's software renderer (llvmpipe) "
                     "reports 4.5 but runs the demo with MESA_GL_VERSION_OVERRIDE=4.6 "
                     "MESA_GLSL_VERSION_OVERRIDE=460 set (scripts/run.sh sets them)."
                  << std::endl;
    std::cout << "Press Enter to continue . . ." << std::endl;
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
    Overlay.Release();
    glfwTerminate();
    MainWindow = nullptr;
}

int RunApplication(const CommandLine& commandLine) {
    CommandLine line = commandLine;
    // A relative CSV path names a file in the folder the program was started from.
    if (line.Benchmark) line.CsvPath = std::filesystem::absolute(line.CsvPath).string();
    if (!EnterResourceRoot(line.ResourcesDir, std::cout, std::cerr)) return 1;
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
    if (!note.empty()) std::cout << note << std::endl;

    glfwSetKeyCallback(MainWindow, OnKeyEvent);
    glfwSetCharCallback(MainWindow, DispatchChar);
    glfwSetMouseButtonCallback(MainWindow, DispatchMouseButton);
    glfwSetCursorPosCallback(MainWindow, DispatchCursorPos);

    int exitCode = 0;
    if (line.Benchmark) {
        exitCode = RunBenchmark(line);
    } else {
        ChangeScene(line.StartScene);
        RunFrameLoop(glfwPollEvents);
    }

    ReleaseScenesAndCloseWindow();
    return exitCode;
}
