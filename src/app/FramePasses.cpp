#include "app/FramePasses.h"

#include "gpu/DrawCounter.h"
#include "gpu/PassTimer.h"

PassTimer* FramePassTimer = nullptr;

void MarkPass(const std::string& name, bool provisional) {
    if (FramePassTimer) FramePassTimer->Mark(name, DrawCallCount, provisional);
}
