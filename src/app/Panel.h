#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/FrameStats.h"
#include "app/PanelInput.h"
#include "app/SceneSettings.h"
#include "gpu/PassTimer.h"

struct GLFWwindow;

// What the panel shows about the current scene and frame.
struct PanelView {
    int SceneId = 0;
    std::string Title;
    std::string Purpose;
    unsigned DrawCalls = 0;
    // The keys that do something in this scene: key, then what it does.
    std::vector<std::pair<std::string, std::string>> Keys;
    // The scene's own settings, drawn inside the "Settings" section with a
    // "Reset" button; null or empty for a scene without settings, and then
    // the section is left out.
    SceneSettings* Settings = nullptr;
};

// The settings panel toggled by F1: one Dear ImGui window at the top left
// with three sections, all open at first: Frame (median frame time, FPS,
// the last 120 frame times, renderer, draw calls, resident memory), Passes
// (each pass's time as a table with bars) and Scene (title, purpose, keys,
// the scene's settings). The panel library is set up the first time the
// panel is shown, so a run that never shows it never touches it.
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
    void ForwardMouseButton(GLFWwindow* window, int button, int action, int mods);

    // One finished frame: its wall time, start to start.
    void AddFrameTime(double seconds);
    // A new scene: the frame statistics start again.
    void ResetStats();
    const FrameTimeWindow& Times() const { return Window; }
    // The frame times to plot, oldest first.
    const std::vector<float>& PlotTimes() const { return Plot; }

    // Lines for the "Shader reload" section (the latest reload's result).
    void SetReloadLog(std::vector<std::string> lines) { ReloadLog = std::move(lines); }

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

    // Shuts the panel library down (before the context goes); Draw sets it up again.
    void Release();

private:
    void Start(GLFWwindow* window);
    void BuildWindow(const PanelView& view, const std::vector<PassTime>& passes, const std::string& passClock);
    void FrameSection(const PanelView& view);
    void PassSection(const std::vector<PassTime>& passes, const std::string& passClock);
    void SceneSection(const PanelView& view);
    void DrawSettings(SceneSettings& settings);

    bool Started = false;
    bool FirstFrameBuilt = false;
    PanelInputState Input;
    int SavedCursorMode = 0;
    FrameTimeWindow Window{PlottedFrames};
    std::vector<float> Plot;
    std::string Renderer;
    std::vector<std::string> ReloadLog;
    MemoryStatus Memory;
    double MemoryReadAt = -1.0;
    Rect Drawn;
    // Values of rebuilding controls while they are dragged (by label), and
    // the one being dragged.
    std::map<std::string, SceneSettings::Value> Editing;
    std::string Dragged;
};
