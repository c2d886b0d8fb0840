/*
 * Forwards pass marks to the pass timer and the frame capture, whichever are set.
 */
#include "app/FramePasses.h"

#include "app/FrameCapture.h"
#include "app/Overdraw.h"
#include "gpu/DrawCounter.h"
#include "gpu/PassTimer.h"

PassTimer* FramePassTimer = nullptr;

void MarkPass(const std::string& name, bool provisional) {
    if (FramePassTimer) FramePassTimer->Mark(name, DrawCallCount, provisional);
    if (ActiveFrameCapture) ActiveFrameCapture->Mark(name, DrawCallCount, provisional);
    // Applied again at each mark, since the pass before may have changed the stencil state.
    if (OverdrawCounting) ApplyOverdrawCounting();
}

void MarkPassTarget(const std::string& name, GLuint texture) {
    if (ActiveFrameCapture) ActiveFrameCapture->Target(name, texture);
}
