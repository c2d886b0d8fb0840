/*
 * Counts the fragments each window pixel receives by letting the stencil buffer add them up while
 * a frame is drawn, then turns the counts into a picture. The drawing routine runs the scene under
 * the counter, colours the bytes it gets back, blits the result into the window and puts the
 * legend's text on top. The counting flag is shared with the pass marks, which set up the stencil
 * again at each pass while it is on. The image code and the label code take the box positions from
 * one function, so numbers and boxes stay together.
 */
#include "app/Overdraw.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/FramePasses.h"
#include "gpu/PassTimer.h"
#include "text/TextLabel.h"

bool OverdrawCounting = false;

namespace {

// Each count is twice the one before, so a box's index is the log2 of its count; HeatColour relies
// on this to index the colours.
constexpr unsigned LegendCounts[5] = {1, 2, 4, 8, 16};
constexpr unsigned char LegendColours[5][3] = {
    {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0},
};

}  // namespace

void ApplyOverdrawCounting() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // Only the third operation, for stencil and depth both passing, adds. GL_INCR stops at 255
    // instead of wrapping, so a very busy pixel cannot fall back to a low count.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glStencilMask(0xFF);
}

std::vector<unsigned char> CountOverdraw(const std::function<void()>& draw, int width, int height) {
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the stencil write mask, so a mask left narrower by a scene would keep old bits
    // in the buffer.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // Set before drawing, so that the marks made inside `draw` start the counting anew for each
    // pass.
    OverdrawCounting = true;
    ApplyOverdrawCounting();
    draw();
    OverdrawCounting = false;
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFF);

    // A multisampled window's stencil is resolved by a blit into a
    // single-sampled target of the same format, then read; a single-sampled
    // one is read as it is.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint samples = 0;
    // The answer is for the frame buffer bound for drawing, which is why the window is bound
    // first.
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    GLuint framebuffer = 0, renderbuffer = 0;
    if (samples > 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        // Only the read side moves to the window; the new frame buffer stays bound for drawing and
        // receives the blit. A stencil blit must use GL_NEAREST.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    }
    // Without multisampling `framebuffer` is still 0, so the same call selects the window itself.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<unsigned char> counts(static_cast<size_t>(width) * static_cast<size_t>(height));
    GLint packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The rows are packed without padding, one byte a pixel. At an alignment of 4 a width of 1366
    // would be written as rows of 1368 bytes and run past the end of `counts`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, counts.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (renderbuffer) glDeleteRenderbuffers(1, &renderbuffer);
    return counts;
}

// Blends linearly between the two legend colours around log2 of the count. A count of 3 gives
// 1.585, so 58.5% of the way from cyan to green: (0, 255, 106). Zero is handled apart because its
// logarithm is not finite.
void HeatColour(unsigned count, unsigned char rgb[3]) {
    if (count == 0) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // log2 of the count places it between two legend colours: 1 -> 0, 16 -> 4.
    const float at = std::min(std::log2(static_cast<float>(count)), 4.0f);
    const int low = static_cast<int>(at);
    // From a count of 16 on, `low` is already the last colour; the limit keeps `high` within the
    // table.
    const int high = std::min(low + 1, 4);
    const float t = at - static_cast<float>(low);
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<unsigned char>(static_cast<float>(LegendColours[low][c]) * (1.0f - t) +
                                            static_cast<float>(LegendColours[high][c]) * t + 0.5f);
}

// Takes the box's index, 0 to 4, not its count. `gap` is the distance between left edges: in a
// window 1920 wide the boxes start at 1530, 1600, 1670, 1740 and 1810.
LegendBox OverdrawLegendBox(int index, int width) {
    constexpr int side = 36, gap = 70;
    return {width - 40 - (5 - index) * gap, 60, side};
}

CapturedImage OverdrawHeatMap(const std::vector<unsigned char>& counts, int width, int height) {
    CapturedImage image;
    image.Target = "overdraw";
    image.Width = width;
    image.Height = height;
    // Filling with 255 makes the picture opaque, as HeatColour writes only the three colour bytes.
    image.Rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (size_t i = 0; i < counts.size() && i * 4 < image.Rgba.size(); ++i) HeatColour(counts[i], &image.Rgba[i * 4]);
    for (int index = 0; index < 5; ++index) {
        const LegendBox box = OverdrawLegendBox(index, width);
        // Each box in a white frame 2 pixels wide, which sets it off from a heat map of its own colour.
        for (int y = box.Y - 2; y < box.Y + box.Side + 2; ++y)
            for (int x = box.X - 2; x < box.X + box.Side + 2; ++x) {
                // In a narrow window the boxes can reach past the left edge, where X turns
                // negative; those pixels are skipped.
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                // Rows run bottom to top.
                unsigned char* texel = &image.Rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
                                                    static_cast<size_t>(x)) *
                                                   4];
                const bool frame = x < box.X || y < box.Y || x >= box.X + box.Side || y >= box.Y + box.Side;
                if (frame)
                    texel[0] = texel[1] = texel[2] = 255;
                else
                    HeatColour(LegendCounts[index], texel);
            }
    }
    return image;
}

// Needs the window's GL context current, and changes the back buffer: the scene is drawn there
// first, then covered by the heat map.
CapturedImage DrawOverdrawView() {
    int width = 0, height = 0;
    glfwGetFramebufferSize(MainWindow, &width, &height);
    PassTimer* timer = FramePassTimer;
    // Set aside while the scene is drawn again, so that its marks do not enter the timer's
    // measurements.
    FramePassTimer = nullptr;
    const std::vector<unsigned char> counts = CountOverdraw([] { DrawScene(); }, width, height);
    FramePassTimer = timer;
    const CapturedImage heat = OverdrawHeatMap(counts, width, height);

    // The heat map into the window (a blit from a texture; no shader), then
    // the legend's numbers and note as labels over it.
    GLuint texture = 0, framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, heat.Rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    // Frame buffer 0 as the target is the window. Both sides have the same size and row order, so
    // pixels are copied one to one.
    glBlitNamedFramebuffer(framebuffer, 0, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);

    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    // The scene's depth values are still in the window and could hide the labels.
    glDisable(GL_DEPTH_TEST);
    std::vector<std::shared_ptr<TextLabel>> labels;
    // x, y: pixels from the window's top left to the text's baseline start (labels count y up from the centre).
    auto label = [&](const std::string& text, float x, float y, int pixels) {
        // Label positions are offsets from the centre of a 1920 x 1080 area: the note at (40, 50)
        // from the top left becomes (-920, 490).
        auto made = std::make_shared<TextLabel>(text, "Resources/Fonts/ARIAL.ttf", glm::ivec2(0, pixels),
                                                glm::vec2(x - 960.0f, 540.0f - y), glm::vec3(1.0f), glm::vec2(1.0f));
        made->Outlined = true;
        made->Draw();
        labels.push_back(made);
    };
    const char* numbers[5] = {"1", "2", "4", "8", "16+"};
    for (int index = 0; index < 5; ++index) {
        const LegendBox box = OverdrawLegendBox(index, width);
        label(numbers[index], static_cast<float>(box.X), static_cast<float>(box.Y + box.Side + 28), 24);
    }
    label("Overdraw", static_cast<float>(OverdrawLegendBox(0, width).X), 45.0f, 28);
    label(OverdrawLegendNote, 40.0f, 50.0f, 24);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (blend) glEnable(GL_BLEND);

    // Copied after the labels are drawn, so the picture includes the legend's text.
    CapturedImage view = CopyWindowImage();
    view.Target = "overdraw";
    return view;
}
