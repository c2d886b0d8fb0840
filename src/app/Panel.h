#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameStats.h"
#include "app/PanelInput.h"
#include "app/SceneGuide.h"
#include "app/SceneSettings.h"
#include "gpu/PassTimer.h"

struct GLFWwindow;

// What the panel shows about the current scene and frame.
struct PanelView {
    int SceneId = 0;
    std::string Title;
    std::string Technique;
    std::string Purpose;
    unsigned DrawCalls = 0;
    // The keys that do something in this scene: key, then what it does.
    std::vector<std::pair<std::string, std::string>> Keys;
    // The scene's own settings, drawn inside the "Settings" section with a
    // "Reset" button; null or empty for a scene without settings, and then
    // the section is left out.
    SceneSettings* Settings = nullptr;
    // The scene's guide (null: the section says there is none), its class
    // source file and the shader files it uses, with their roles.
    const SceneGuide* Guide = nullptr;
    std::vector<SourceNote> Code;
};

// What a click in the panel asked for; the application acts on it between
// frames, as a key press would.
struct PanelRequests {
    int Scene = -1;  // a scene of the guide's list, -1 when none
    // A viewpoint of the guide by index, StartViewRequest for "Start view", -1 when none.
    int Viewpoint = -1;
    static constexpr int StartViewRequest = -2;
};

// The settings panel toggled by F1: one Dear ImGui window at the top left.
// From the top: a failed shader reload's report (until a reload succeeds),
// Scene (title, purpose, the scene's settings), Guide (the scene list, how
// the technique works, what to try, viewpoints, where the code is), Keys,
// Frame (median frame time, FPS, the last 120 frame times, renderer, draw
// calls, resident memory) and Passes (each pass's time as a table with
// bars). Settings come before every part whose rows come and go, so a
// control stays where it was while passes appear and vanish. The panel
// library is set up the first time the panel is shown, so a run that never
// shows it never touches it.
class SettingsPanel {
public:
    static constexpr size_t PlottedFrames = 120;

    SettingsPanel() = default;
    ~SettingsPanel();
    SettingsPanel(const SettingsPanel&) = delete;
    SettingsPanel& operator=(const SettingsPanel&) = delete;

    // Shows or hides the panel; hiding it pins the pointer again.
    void Toggle(GLFWwindow* window);
    bool IsShown() const { return Input.Shown; }
    // C while shown: frees the pointer, or pins it again with the cursor mode it had.
    void TogglePointer(GLFWwindow* window);
    // The routing state for this frame's events.
    const PanelInputState& InputState() const { return Input; }

    // Hand one window event to the panel library (nothing before it is set up).
    void ForwardKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    void ForwardChar(GLFWwindow* window, unsigned codepoint);
    // A button press keeps the pointer's place at the press: the click
    // lands there even when the pointer moved before the next frame (frames
    // take seconds on a software renderer).
    void ForwardMouseButton(GLFWwindow* window, int button, int action, int mods);
    // The mouse wheel scrolls the panel (the part under the pointer).
    void ForwardScroll(GLFWwindow* window, double x, double y);

    // One finished frame: its wall time, start to start.
    void AddFrameTime(double seconds);
    // A new scene: the frame statistics start again.
    void ResetStats();
    const FrameTimeWindow& Times() const { return Window; }
    // The frame times to plot, oldest first.
    const std::vector<float>& PlotTimes() const { return Plot; }

    // Lines for the "Shader reload" section (the latest reload's result).
    // A failed reload's lines stand at the top of the panel, open and in the
    // error colour, until a reload succeeds.
    void SetReloadLog(std::vector<std::string> lines, bool failed = false) {
        ReloadLog = std::move(lines);
        ReloadFailed = failed;
    }
    bool ShowsReloadError() const { return ReloadFailed && !ReloadLog.empty(); }

    // What the latest frame's clicks asked for, once; cleared by reading.
    PanelRequests TakeRequests() {
        PanelRequests taken = Requests;
        Requests = {};
        return taken;
    }
    // Every pass named since the scene was entered, in the order first seen:
    // the Passes table keeps a row for each.
    const std::vector<std::string>& PassRows() const { return SeenPasses; }

    // Draws the panel into the bound frame buffer when shown, with the
    // passes of the latest frame measured. GL state the panel library
    // changes is put back, and the binding cache is told.
    void Draw(GLFWwindow* window, const PanelView& view, const std::vector<PassTime>& passes,
              const std::string& passClock);
    // The panel's window on screen in the latest frame drawn (pixels, top-left origin).
    struct Rect {
        float X = 0, Y = 0, Width = 0, Height = 0;
    };
    Rect LastRect() const { return Drawn; }
    // Where an item was drawn in the latest frame (top-left origin): "setting:<label>"
    // for a settings control's row, "scene:<id>" for a scene of the guide's list;
    // null when it was not drawn.
    const Rect* ItemRect(const std::string& key) const {
        const auto found = Items.find(key);
        return found == Items.end() ? nullptr : &found->second;
    }
    // How far the panel's contents are scrolled down, in pixels.
    float ScrollY() const { return Scrolled; }
    // Reads the pointer at (x, y) for the next `frames` frames, as it reads
    // it after a press there: scripted input (tests, tours) places the
    // pointer without moving the system's.
    void HoldPointer(double x, double y, int frames) {
        PressX = x;
        PressY = y;
        PinFrames = frames;
    }

    // Shuts the panel library down (before the context goes); Draw sets it up again.
    void Release();

private:
    void Start(GLFWwindow* window);
    void BuildWindow(const PanelView& view, const std::vector<PassTime>& passes, const std::string& passClock);
    void FrameSection(const PanelView& view);
    void PassSection(const std::vector<PassTime>& passes, const std::string& passClock);
    void SceneSection(const PanelView& view);
    void GuideSection(const PanelView& view);
    void KeySection(const PanelView& view);
    void ReloadErrorSection();
    void DrawSettings(SceneSettings& settings);
    // Keeps the pointer at a recent press for this frame's clicks.
    void PinPressedPointer();

    bool Started = false;
    bool FirstFrameBuilt = false;
    PanelInputState Input;
    int SavedCursorMode = 0;
    FrameTimeWindow Window{PlottedFrames};
    std::vector<float> Plot;
    std::string Renderer;
    std::vector<std::string> ReloadLog;
    bool ReloadFailed = false;
    PanelRequests Requests;
    std::vector<std::string> SeenPasses;
    // Where the pointer was at the latest press; the frames still to read it
    // there (the press's, and for a click the release's), whether the next
    // of them is the press's, and whether the frame just drawn was.
    double PressX = 0.0, PressY = 0.0;
    int PinFrames = 0;
    bool NextPinIsPress = false;
    bool PressJustDrawn = false;
    MemoryStatus Memory;
    double MemoryReadAt = -1.0;
    Rect Drawn;
    std::map<std::string, Rect> Items;
    float Scrolled = 0.0f;
    // Values of rebuilding controls while they are dragged (by label), and
    // the one being dragged.
    std::map<std::string, SceneSettings::Value> Editing;
    std::string Dragged;
};
