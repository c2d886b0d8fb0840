/*
 * Prints how much resident memory a 1920 x 1080 float render texture adds while it is alive, after
 * its deletion and after one more draw; it asserts nothing. The bits of the MODE environment
 * variable choose how the texture is used: 1 attaches it to a framebuffer, 2 clears it, 4 draws
 * into it and 8 samples it. Bits 2 and 4 need bit 1, so MODE=11 attaches, clears and samples.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "GlTestEnvironment.h"
#include "app/FrameStats.h"
#include "app/MemoryRelease.h"
#include "gpu/Texture.h"
#include "gpu/Shader.h"
#include "mesh/RenderedObject.h"
#include "input/Camera.h"
namespace {
double Mb() { glFinish(); ReturnFreedMemory(); return ReadMemoryStatus().ResidentKb / 1024.0; }
TEST(Scratch, Retention) {
    const int mode = std::atoi(std::getenv("MODE") ? std::getenv("MODE") : "0");
    auto camera = std::make_shared<Camera>();
    auto shader = std::make_shared<Shader>("Resources/Shaders/FullScreen.vs", "Resources/Shaders/Texture.fs");
    auto quad = std::make_shared<FullScreenQuad>(camera, shader);
    quad->Render();
    const double before = Mb();
    {
        auto tex = std::make_shared<RenderTexture>(GL_RGBA32F, GL_RGBA, GL_FLOAT, 1920, 1080);
        GLuint fbo; glGenFramebuffers(1, &fbo);
        if (mode & 1) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->Id, 0);
            if (mode & 2) { glClearColor(0.1f, 0.2f, 0.3f, 1.0f); glClear(GL_COLOR_BUFFER_BIT); }
            if (mode & 4) { glDisable(GL_DEPTH_TEST); quad->Render(); glEnable(GL_DEPTH_TEST); }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Clearing the list drops the quad's share of the texture, which would otherwise outlive
        // the block.
        if (mode & 8) { quad->Textures = {tex}; quad->Render(); quad->Textures.clear(); }
        glFinish();
        std::printf("alive %.1f\n", Mb() - before);
        glDeleteFramebuffers(1, &fbo);
    }
    std::printf("after delete %.1f\n", Mb() - before);
    quad->Render();
    std::printf("after another draw %.1f\n", Mb() - before);
}
}
