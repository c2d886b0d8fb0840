#include "particles/SpriteDraw.h"

#include <algorithm>
#include <deque>

#include "gpu/DrawCounter.h"

namespace {

// Longest wait for a queued batch; a driver that never signals costs a pause, not a hang.
constexpr GLuint64 BatchWaitNs = 5'000'000'000ull;

}  // namespace

void DrawParticleSprites(const VertexArray& vertexArray, unsigned count, unsigned batchSize) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(vertexArray.Id);
    batchSize = std::max(batchSize, 1u);
    std::deque<GLsync> queued;  // one fence after each batch, oldest first
    for (unsigned first = 0; first < count; first += batchSize) {
        const unsigned points = std::min(batchSize, count - first);
        glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(points));
        ++DrawCallCount;
        if (first + points == count) break;  // the frame's end flushes the last one
        queued.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        glFlush();  // start rasterising this batch while the next is set up
        if (queued.size() > QueuedSpriteBatches) {
            glClientWaitSync(queued.front(), GL_SYNC_FLUSH_COMMANDS_BIT, BatchWaitNs);
            glDeleteSync(queued.front());
            queued.pop_front();
        }
    }
    for (GLsync fence : queued) glDeleteSync(fence);
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDepthMask(GL_TRUE);
}
