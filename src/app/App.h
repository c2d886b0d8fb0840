#pragma once

#include <memory>

struct GLFWwindow;
struct CommandLine;
class Scene;
struct PanelRequests;

// Program-wide state, touched only on the main thread.
extern GLFWwindow* MainWindow;
extern std::shared_ptr<Scene> CurrentScene;
extern std::shared_ptr<Scene> RetiredScene;  // switched away from, released after the frame's Update
extern int CurrentSceneId;                   // one past the last id of the scene table until the first switch

// Called by ChangeScene before it builds a scene (the program shows a
// loading frame there); null when nothing is to happen.
extern void (*BeforeSceneInit)(int id);

// Acts on what a click in the panel asked for, between frames: a viewpoint
// of the current scene's guide (or its start view), then a scene of the
// guide's list, entered as its digit key would.
void ActOnPanelRequests(const PanelRequests& requests);

// Draws the settings panel over the frame when it is shown (F1, --panel).
void DrawPanelIfShown();

// Clears the bound frame buffer and writes "Loading scene N: <what the
// scene shows>..." across the middle of it (the frame the program shows
// while a scene loads); nothing for an id the table does not have.
void DrawLoadingFrame(int id);

// Makes scene `id` of the scene table current: BeforeSceneInit, Init, then
// PrepareFirstFrame. Ignores the current id and ids the table does not have.
// The previous scene is kept in RetiredScene until the frame loop releases it.
void ChangeScene(int id);

// Releases the current and the retired scene; CurrentSceneId is one past the
// last id again, as before the first switch, so the next ChangeScene builds
// its scene afresh, the same id included.
void LeaveScene();

// How the program ends: releases the scenes and the settings panel while the
// context exists, so their GL objects are deleted, then closes the window
// and the window library.
void ReleaseScenesAndCloseWindow();

// Global render state set once at start-up (viewport, blending, depth, culling, fill).
void ApplyGlobalGlState();

// Opens the window, starts in the command line's scene and runs the frame
// loop until it is closed; 0 on a normal exit, -1 when the window or the GL
// loader could not be set up.
int RunApplication(const CommandLine& line);

// One frame: update, release the retired scene, then DrawScene (no event poll, no swap).
void RunFrame();

// The drawing part of a frame: clear, then the current scene's Render.
void DrawScene();

// Polls events, then runs and swaps frames until the window's close flag is
// set. The flag is tested again right after each poll, so a close requested
// by an input event is acted on before the next frame starts.
void RunFrameLoop(void (*pollEvents)());
