#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "TestFrame.h"
#include "gpu/QueueLimit.h"

namespace {

struct QueueCase {
    std::string Name;
    unsigned Depth;
    unsigned Batches;
};

class DrawQueue : public ::testing::TestWithParam<QueueCase> {};

// However many batches end, no more than the depth stay queued, each queued
// one is a live fence, and every fence is deleted once waited for or when the
// limit goes.
TEST_P(DrawQueue, KeepsAtMostTheDepthQueuedAndDeletesEveryFence) {
    const QueueCase& c = GetParam();
    std::vector<GLsync> seen;
    {
        DrawQueueLimit queue(c.Depth);
        for (unsigned batch = 1; batch <= c.Batches; ++batch) {
            glClear(GL_COLOR_BUFFER_BIT);  // a little work for each batch
            queue.EndBatch();
            ASSERT_EQ(queue.Queued().size(), std::min(batch, c.Depth)) << "after batch " << batch;
            for (GLsync fence : queue.Queued()) EXPECT_TRUE(glIsSync(fence));
            seen.push_back(queue.Queued().back());
        }
    }
    for (GLsync fence : seen) EXPECT_FALSE(glIsSync(fence)) << "a fence outlived its limit";
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawQueue,
                         ::testing::Values(QueueCase{"WaitsForEachBatch", 0, 3}, QueueCase{"OneQueued", 1, 4},
                                           QueueCase{"TwoQueued", 2, 6}, QueueCase{"FewerBatchesThanDepth", 4, 2}),
                         [](const auto& row) { return row.param.Name; });

// Cycling the driver's frame stores clears only the window: a target bound
// for drawing stays bound, keeps every pixel, and no scissor is left on.
TEST(DriverFrameStores, RecyclingLeavesTheBoundTargetAsItWas) {
    TestFrame frame(0, GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.Id);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> before = frame.Pixels();  // reading binds the window again
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.Id);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);  // what the window's pixel is cleared to
    RecycleDriverFrameStores();
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(frame.Id.Get()));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    const FrameDifference difference = CompareFrames(before, frame.Pixels());
    EXPECT_EQ(difference.Differing, 0u) << "the bound target was cleared";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace
