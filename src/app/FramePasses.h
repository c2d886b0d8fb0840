#pragma once

#include <GL/glew.h>

#include <string>

class PassTimer;

// The timer that measures the passes of the frame being drawn, or null when
// no one is measuring (the usual case: the panel is hidden).
extern PassTimer* FramePassTimer;

// Pass `name` of the frame starts here, when a timer measures this frame.
// A provisional pass is renamed by the next mark if nothing was drawn in it.
void MarkPass(const std::string& name, bool provisional = false);

// The pass being drawn writes into `texture`, a 2D texture of its own, shown
// as `name`: a frame capture copies it when the pass ends. Does nothing on
// every other frame.
void MarkPassTarget(const std::string& name, GLuint texture);
