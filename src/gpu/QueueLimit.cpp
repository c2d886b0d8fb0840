#include "gpu/QueueLimit.h"

#include "gpu/StateGuards.h"

namespace {

// Longest wait for one batch: a driver that never signals costs a pause, not a hang.
constexpr GLuint64 BatchWaitNs = 5'000'000'000ull;

}  // namespace

DrawQueueLimit::DrawQueueLimit(unsigned depth) : Depth(depth) {}

DrawQueueLimit::~DrawQueueLimit() {
    for (GLsync fence : Fences) glDeleteSync(fence);
}

void DrawQueueLimit::EndBatch() {
    Fences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();  // rasterise this batch while the next one is set up
    while (Fences.size() > Depth) {
        glClientWaitSync(Fences.front(), GL_SYNC_FLUSH_COMMANDS_BIT, BatchWaitNs);
        glDeleteSync(Fences.front());
        Fences.pop_front();
    }
}

void RecycleDriverFrameStores(int clears) {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    {
        const ScissorBox onePixel(0, 0, 1, 1);
        for (int i = 0; i < clears; ++i) {
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
}
