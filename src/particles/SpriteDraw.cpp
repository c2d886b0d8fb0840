/*
 * Splits one point draw into batches and runs them directly or hands them to a layer, with the
 * blend and depth-write state set around either route.
 */
#include "particles/SpriteDraw.h"

#include <algorithm>

#include "gpu/DrawCounter.h"
#include "gpu/QueueLimit.h"
#include "gpu/SingleSampleLayer.h"

bool DrawParticleSprites(const VertexArray& vertexArray, unsigned count, SingleSampleLayer* layer, unsigned batchSize) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(vertexArray.Id);
    // A batch size of 0 would never advance the loop below.
    batchSize = std::max(batchSize, 1u);
    auto drawBatches = [&] {
        DrawQueueLimit queue;
        for (unsigned first = 0; first < count; first += batchSize) {
            // 100,000 points in batches of 40,000 become 40,000, 40,000 and 20,000; EndBatch
            // follows the first two.
            const unsigned points = std::min(batchSize, count - first);
            glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(points));
            ++DrawCallCount;
            if (first + points < count) queue.EndBatch();
        }
    };
    bool layered = false;
    if (layer)
        layered = layer->Draw(drawBatches);
    else
        drawBatches();
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDepthMask(GL_TRUE);
    return layered;
}
