/*
 * Builds an off-screen frame from render buffers, reads it back as plain RGBA bytes and measures
 * how far two such readings differ. Reading goes through a second, single-sample frame made by the
 * same constructor. Both the constructor and the reading end with framebuffer 0 bound, so a test
 * binds Id again before drawing more.
 */
#include "TestFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "gpu/RenderTargets.h"

TestFrame::TestFrame(int samples, GLenum depthFormat) : Id(NewGlName(glGenFramebuffers)) {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    auto storage = [&](RenderbufferName& buffer, GLenum format, GLenum attachment) {
        buffer.Reset(NewGlName(glGenRenderbuffers));
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        // Zero samples gives ordinary single-sample storage, which lets Pixels build its resolve
        // target here too.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, 1920, 1080);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    };
    storage(Colour, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    if (depthFormat != GL_NONE) storage(Depth, depthFormat, RenderbufferAttachment(depthFormat));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<unsigned char> TestFrame::Pixels() const {
    // glReadPixels cannot read a multisampled framebuffer, so the colour is first blitted into
    // this one.
    TestFrame resolved(0, GL_NONE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.Id);
    glBlitFramebuffer(0, 0, 1920, 1080, 0, 0, 1920, 1080, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Moves the read binding over as well; until here it is still the source frame.
    glBindFramebuffer(GL_FRAMEBUFFER, resolved.Id);
    std::vector<unsigned char> pixels(1920 * 1080 * 4);
    glReadPixels(0, 0, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

FrameDifference CompareFrames(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    FrameDifference result;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        for (size_t k = i; k < i + 3; ++k) {
            // Bytes promote to int before subtracting, so 10 against 250 gives -240 and counts as
            // 240 instead of wrapping. Alpha is left out because k stops at i + 2.
            const int difference = std::abs(a[k] - b[k]);
            result.Largest = std::max(result.Largest, difference);
            result.Differing += difference > 0;
        }
    return result;
}
