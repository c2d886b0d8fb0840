#pragma once

#include <memory>

struct GLFWwindow;
struct CommandLine;
class Scene;

// Program-wide state, touched only on the main thread.
extern GLFWwindow* MainWindow;
extern std::shared_ptr<Scene> CurrentScene;
extern std::shared_ptr<Scene> RetiredScene;  // switched away from, released after the frame's Update
extern int CurrentSceneId;                   // 10 until the first switch

// Makes scene `id` (0-9) current. Ignores the current id and ids out of range.
// The previous scene is kept in RetiredScene until the frame loop releases it.
void ChangeScene(int id);

// Global render state set once at start-up (viewport, blending, depth, culling, fill).
void ApplyGlobalGlState();

// Opens the window, starts in the command line's scene and runs the frame
// loop until it is closed; 0 on a normal exit, -1 when the window or the GL
// loader could not be set up.
int RunApplication(const CommandLine& line);

// One frame: update, release the retired scene, clear, render (no event poll, no swap).
void RunFrame();
