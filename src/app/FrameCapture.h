#pragma once

#include <GL/glew.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/PassTimer.h"

struct CommandLine;

// One picture a capture took: the window after a pass, or a target the pass
// drew into. RGBA bytes, bottom row first (as the GL reads them).
struct CapturedImage {
    std::string Target;  // empty for the window
    int Width = 0;
    int Height = 0;
    std::vector<unsigned char> Rgba;
};

// A pass of the captured frame: the window after it, and each target of its own it drew into.
struct CapturedPass {
    std::string Name;
    CapturedImage Window;
    std::vector<CapturedImage> Targets;
};

// Takes a copy of the window after every pass the scene names, and of the
// targets those passes announce (PassTarget), while it is the active capture.
// The passes the application names around a scene's (update, clear, panel,
// present) are not the scene's and are not copied.
class FrameCapture {
public:
    // Pass `next` starts here; the pass before it, if the scene's, is copied.
    // A provisional pass (the name the application gives a scene that names
    // none) in which nothing was drawn is renamed, as the pass timer does.
    void Mark(const std::string& next, unsigned drawCalls, bool provisional);
    // The current pass drew into `texture`, shown as `name`; copied when the pass ends.
    void Target(const std::string& name, GLuint texture);
    // Ends the last pass (copies it when it is the scene's).
    void End();

    std::vector<CapturedPass> Passes;

private:
    void CopyCurrent();

    std::string Current;
    bool Provisional = false;
    unsigned DrawsAtProvisional = 0;
    std::vector<std::pair<std::string, GLuint>> Targets;
};

// Reads the window's back buffer, whatever frame buffer is bound (the bindings are put back).
CapturedImage CopyWindowImage();

// The capture the current frame feeds, or null (every frame but a captured one).
extern FrameCapture* ActiveFrameCapture;

// Whether `name` is a pass the application names around a scene's passes.
bool IsApplicationPass(const std::string& name);

// "01-shadow-depth.png" for pass 1 "shadow depth"; with a target,
// "01-shadow-depth-shadow-map.png". Names are lower-cased, and every run of
// characters other than letters and digits becomes one '-'.
std::string CaptureFileName(int index, const std::string& pass, const std::string& target = "");

// Depth texels as grey over the range they use: the nearest depth black, the
// farthest below 1 white; cleared texels (depth 1) white. RGBA bytes.
std::vector<unsigned char> DepthAsGrey(const std::vector<float>& depth);

// RGBA float texels as opaque RGBA bytes. A channel whose values all lie in
// [0, 1] is kept as it is; one holding data beyond that (positions) is
// stretched over the range it uses. Alpha, which may hold data, is opaque.
std::vector<unsigned char> ColourAsBytes(const std::vector<float>& rgba);

// passes.csv: one row per measured pass, in order, with its time, draw
// calls, primitives, fragment shader invocations, invocations per window
// pixel ("n/a" for a count the driver does not give) and its picture file
// (empty for the application's passes, which have none).
std::string FormatCaptureCsv(const std::vector<PassTime>& passes, const std::vector<CapturedPass>& captured);

// Encodes an RGBA image (bottom row first) as a PNG, top row first; empty on failure.
std::vector<unsigned char> EncodePng(const CapturedImage& image);

// Draws the current scene's frame once more (clear and Render, without an
// update: the clock and the camera stay where they are) with `capture`
// active; the pass timer, if any, does not see it.
void RenderCapturedFrame(FrameCapture& capture);

// --capture N --out DIR: enters scene N, draws its start view at the
// benchmark's clock steps, writes one PNG per pass and per target, and
// passes.csv, into DIR. 0 on success, 1 when DIR cannot be written (found
// before anything is drawn) or a file could not be written.
int RunCapture(const CommandLine& line);
