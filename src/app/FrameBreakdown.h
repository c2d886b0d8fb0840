#pragma once

#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "gpu/PassTimer.h"

// The panel's "Frame breakdown" section: what each pass of the frame drew
// (time, draw calls, primitives, fragment shader invocations and those per
// window pixel, "n/a" where the driver gives no count), a Capture button,
// and the captured frame's pictures, pass by pass, as thumbnails. Clicking a
// thumbnail shows that picture over the whole window until the next click.

// Builds the section inside the panel's window (between the panel library's
// NewFrame and Render); `passes` are the measured passes the panel shows.
void FrameBreakdownSection(const std::vector<PassTime>& passes);

// True once after Capture was pressed: the frame loop then captures a frame
// and hands it over with ShowCapturedFrame.
bool TakeFrameCaptureRequest();

// True once after Overdraw was pressed: the frame loop then draws the
// overdraw view and hands it over with ShowOverdrawView.
bool TakeOverdrawRequest();
// Shows the overdraw view's picture over the whole window until the next click.
void ShowOverdrawView(CapturedImage&& view);

// Keeps the captured frame's pictures and makes their thumbnails (GL textures).
void ShowCapturedFrame(FrameCapture&& capture);

// Drops the captured frame (a new scene starts); its textures are deleted.
void ForgetCapturedFrame();

// Deletes every GL object of the section, while the context still exists.
void ReleaseFrameBreakdown();

// What the section holds, for tests: the thumbnails' labels in order
// ("shadow depth", "shadow depth: shadow map", ...), and the label of the
// picture shown over the whole window (empty when none).
std::vector<std::string> BreakdownThumbnailLabels();
std::string BreakdownFullWindowLabel();
// Clicks thumbnail `index`, as the panel does.
void ShowBreakdownPicture(size_t index);
