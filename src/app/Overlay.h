#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "text/TextLabel.h"

// The title of a scene: the text of its label at TitlePosition; empty when it has none.
std::string SceneTitle(const std::vector<std::shared_ptr<TextLabel>>& labels);

// Frame-time overlay toggled by F1: median frame time over the latest
// frames, frames per second, the scene's title, the GL renderer and the
// frame's draw calls, in small labels at the top left. Its labels are made
// the first time it is shown and kept across scene switches.
class FrameOverlay {
public:
    void Toggle() { Shown = !Shown; }
    bool IsShown() const { return Shown; }
    // One finished frame: its wall time, start to start.
    void AddFrameTime(double seconds) { Times.Add(seconds); }
    // Draws the overlay when shown, with the draw calls of the frame beneath it.
    void Draw(int sceneId, const std::string& title, unsigned drawCalls);
    // The texts Draw shows, one per line.
    std::vector<std::string> Lines(int sceneId, const std::string& title, unsigned drawCalls) const;
    // Deletes the labels' GL objects (before the context goes).
    void Release() { Labels.clear(); }

private:
    bool Shown = false;
    FrameTimeWindow Times{60};
    std::string Renderer;
    std::vector<std::shared_ptr<TextLabel>> Labels;
};

// Reads the back buffer (width x height) and writes it as a PNG into
// `folder` (created when missing), named by scene and time. Returns the
// path written, or an empty string after printing why it failed.
std::string SaveScreenshot(const std::string& folder, int sceneId, int width, int height);
