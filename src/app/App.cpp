#include "app/App.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Scene.h"
#include "input/Controller.h"
#include "scenes/SceneFactory.h"

GLFWwindow* MainWindow = nullptr;
std::shared_ptr<Scene> CurrentScene;
std::shared_ptr<Scene> RetiredScene;
int CurrentSceneId = 10;

void ChangeScene(int id) {
    if (id == CurrentSceneId) return;
    if (id < 0 || id > 9) return;
    std::shared_ptr<Scene> next = MakeScene(id);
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
    RetiredScene.reset();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Hold the scene while it renders, so nothing it calls can destroy it.
    std::shared_ptr<Scene> rendering = CurrentScene;
    rendering->Render();
}

namespace {

// Start-up failure: report, wait for a key on the console (end of input
// counts as one), shut the window library down.
int FailStartup(const char* message) {
    std::cout << message << std::endl;
    std::cout << "Press Enter to continue . . ." << std::endl;
    std::getchar();
    glfwTerminate();
    return -1;
}

}  // namespace

int RunApplication(const CommandLine& line) {
    glfwInit();
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
    glfwWindowHint(GLFW_SAMPLES, 4);
    MainWindow = glfwCreateWindow(1920, 1080, "Assessment 3 - Quillbrook", nullptr, nullptr);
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

    glfwSetKeyCallback(MainWindow, DispatchKey);
    glfwSetCharCallback(MainWindow, DispatchChar);
    glfwSetMouseButtonCallback(MainWindow, DispatchMouseButton);
    glfwSetCursorPosCallback(MainWindow, DispatchCursorPos);

    ChangeScene(line.StartScene);

    while (!glfwWindowShouldClose(MainWindow)) {
        glfwPollEvents();
        RunFrame();
        glfwSwapBuffers(MainWindow);
    }

    // Release the scenes while the context exists, so their GL objects are deleted.
    RetiredScene.reset();
    CurrentScene.reset();
    glfwTerminate();
    MainWindow = nullptr;
    return 0;
}
