/*
 * Copies what each pass of a frame drew and writes the copies as PNG files with a CSV of timings.
 * A FrameCapture is told when passes begin; at each change it reads back the window and the
 * targets named for the pass that ended. RenderCapturedFrame draws one frame that way with timing
 * switched off. RunCapture steps the clock through warm-up frames, measures a frame, draws it
 * again for the copies and saves the results. The conversion helpers turn float texels into bytes
 * and need no GL.
 */
#include "app/FrameCapture.h"

#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/FramePasses.h"
#include "app/Overdraw.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "gpu/DrawCounter.h"
#include "gpu/Files.h"

// Set only while RenderCapturedFrame draws, and null otherwise. It points to the caller's object
// and owns nothing.
FrameCapture* ActiveFrameCapture = nullptr;

namespace {}  // namespace

// Reads framebuffer 0, whose default read buffer in a double-buffered window is the back buffer,
// so call it before the swap. Rows come bottom to top. The GL state it changes is put back,
// because it runs between the passes of a frame.
CapturedImage CopyWindowImage() {
    CapturedImage image;
    GLint viewport[4] = {0, 0, 0, 0};
    // The size comes from the window and not from the GL viewport, which a pass may have set to
    // something else.
    glfwGetFramebufferSize(MainWindow, &viewport[2], &viewport[3]);
    image.Width = viewport[2];
    image.Height = viewport[3];
    image.Rgba.resize(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4);
    GLint readFramebuffer = 0, packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // A bound pack buffer would make GL treat the destination pointer as an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    return image;
}

namespace {

// Packed depth-stencil formats count as depth; their stencil part is not read.
bool IsDepthFormat(GLint format) {
    switch (format) {
        case GL_DEPTH_COMPONENT:
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH_COMPONENT32:
        case GL_DEPTH_COMPONENT32F:
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH32F_STENCIL8:
            return true;
        default:
            return false;
    }
}

// Reads level 0 of a 2D texture: depth as grey over its used range, colour as bytes.
CapturedImage CopyTexture(const std::string& name, GLuint texture) {
    CapturedImage image;
    image.Target = name;
    GLint format = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &image.Width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &image.Height);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    const size_t texels =
        static_cast<size_t>(std::max(image.Width, 0)) * static_cast<size_t>(std::max(image.Height, 0));
    // The image keeps its name but has no pixels; EncodePng turns it into an empty result and the
    // panel skips it.
    if (texels == 0) return image;
    GLint packAlignment = 4, packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Depth has to be requested as a depth component, since reading a depth texture as RGBA is a
    // GL error.
    if (IsDepthFormat(format)) {
        std::vector<float> depth(texels);
        glGetTextureImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, static_cast<GLsizei>(depth.size() * sizeof(float)),
                          depth.data());
        image.Rgba = DepthAsGrey(depth);
    } else {
        std::vector<float> rgba(texels * 4);
        glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(rgba.size() * sizeof(float)),
                          rgba.data());
        image.Rgba = ColourAsBytes(rgba);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    return image;
}

std::string Fixed(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string CountField(const std::optional<std::uint64_t>& count) {
    return count ? std::to_string(*count) : std::string("n/a");
}

}  // namespace

// Passes that belong to the program around the scene and get no pictures. The empty name covers
// the time before the first mark.
bool IsApplicationPass(const std::string& name) {
    return name.empty() || name == "update" || name == "clear" || name == "panel" || name == "present";
}

// Called as pass `next` begins, which is when the previous one is complete and can be copied. A
// provisional pass in which the draw count has not moved is only renamed: after Mark("a", 5,
// true), Mark("b", 5, false) leaves no copy of "a", while a count of 7 would copy it. Targets
// named in the meantime are kept for the new name.
void FrameCapture::Mark(const std::string& next, unsigned drawCalls, bool provisional) {
    if (Provisional && drawCalls == DrawsAtProvisional) {
        Current = next;  // nothing drawn in the provisional pass: it only gets a name
        Provisional = provisional;
        return;
    }
    CopyCurrent();
    Current = next;
    Provisional = provisional;
    DrawsAtProvisional = drawCalls;
}

// Stores only the handle; the texels are read when the pass ends, so the texture must still exist
// and hold the pass's result then.
void FrameCapture::Target(const std::string& name, GLuint texture) { Targets.emplace_back(name, texture); }

// The last pass has no following mark to trigger its copy, so this call must close the frame.
void FrameCapture::End() {
    CopyCurrent();
    Current.clear();
    Provisional = false;
}

void FrameCapture::CopyCurrent() {
    if (!IsApplicationPass(Current)) {
        CapturedPass pass;
        pass.Name = Current;
        pass.Window = CopyWindowImage();
        for (const auto& [name, texture] : Targets) pass.Targets.push_back(CopyTexture(name, texture));
        Passes.push_back(std::move(pass));
    }
    // Cleared even when nothing was copied, so that targets named in an application pass do not
    // turn up under the next one.
    Targets.clear();
}

// Index 3, pass "Shadow depth (2)" and target "shadow map" give
// "03-shadow-depth-2-shadow-map.png". Runs of other characters become one dash, with none at
// either end. The index keeps passes with equal names apart.
std::string CaptureFileName(int index, const std::string& pass, const std::string& target) {
    auto slug = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            // isalnum and tolower are undefined for negative values, which a plain char can hold.
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u))
                out += static_cast<char>(std::tolower(u));
            else if (!out.empty() && out.back() != '-')
                out += '-';
        }
        while (!out.empty() && out.back() == '-') out.pop_back();
        return out;
    };
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index);
    std::string name = std::string(number) + "-" + slug(pass);
    if (!target.empty()) name += "-" + slug(target);
    return name + ".png";
}

// Stretches the depths below 1 over black to white and leaves texels at 1, where nothing was
// drawn, white. Depths 0.5, 0.625 and 0.75 become 0, 128 and 255.
std::vector<unsigned char> DepthAsGrey(const std::vector<float>& depth) {
    float nearest = 1.0f, farthest = 0.0f;
    for (const float d : depth)
        if (d < 1.0f) {
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    // Zero when a single depth was drawn, which then becomes black instead of dividing by zero.
    // Negative when nothing was drawn, but then the loop skips every texel.
    const float range = farthest - nearest;
    std::vector<unsigned char> rgba(depth.size() * 4, 255);
    for (size_t i = 0; i < depth.size(); ++i) {
        if (depth[i] >= 1.0f) continue;
        const float grey = range > 0.0f ? (depth[i] - nearest) / range : 0.0f;
        const auto byte = static_cast<unsigned char>(std::clamp(grey, 0.0f, 1.0f) * 255.0f + 0.5f);
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = byte;
    }
    return rgba;
}

std::vector<unsigned char> ColourAsBytes(const std::vector<float>& rgba) {
    const size_t texels = rgba.size() / 4;
    // The range starts at 0 to 1 and only grows, so ordinary colours keep their brightness and the
    // divisor is at least 1. With a channel maximum of 4, a value of 1 becomes 64; with a minimum
    // of -1, zero becomes 128. Channels are scaled separately, so hues can shift.
    float low[3] = {0.0f, 0.0f, 0.0f}, high[3] = {1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], rgba[i * 4 + static_cast<size_t>(c)]);
            high[c] = std::max(high[c], rgba[i * 4 + static_cast<size_t>(c)]);
        }
    std::vector<unsigned char> bytes(texels * 4, 255);
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c) {
            const float value = (rgba[i * 4 + static_cast<size_t>(c)] - low[c]) / (high[c] - low[c]);
            bytes[i * 4 + static_cast<size_t>(c)] =
                static_cast<unsigned char>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return bytes;
}

// One row per measured pass, joined to the pictures by name. The first match wins, so passes
// sharing a name list the same picture, and a pass without one leaves the field empty.
std::string FormatCaptureCsv(const std::vector<PassTime>& passes, const std::vector<CapturedPass>& captured) {
    std::string out = "pass,ms,draws,primitives,fragments,fragments_per_pixel,picture\n";
    for (const PassTime& pass : passes) {
        std::string picture;
        for (size_t i = 0; i < captured.size(); ++i)
            if (captured[i].Name == pass.Name) {
                // Must use the same index from 1 and the same naming function as RunCapture, or
                // the column would name files that do not exist.
                picture = CaptureFileName(static_cast<int>(i) + 1, pass.Name);
                break;
            }
        const std::optional<double> perPixel = FragmentsPerPixel(pass.Counts);
        // The name is quoted and its inner quotes doubled, so a comma or quote in it cannot break
        // the row.
        std::string name = "\"";
        for (const char c : pass.Name) name += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += name + "\"," + Fixed(pass.Ms, "%.3f") + "," + std::to_string(pass.Counts.Draws) + "," +
               CountField(pass.Counts.Primitives) + "," + CountField(pass.Counts.Fragments) + "," +
               (perPixel ? Fixed(*perPixel, "%.3f") : std::string("n/a")) + "," + picture + "\n";
    }
    return out;
}

// An empty result means failure, and WriteFile reports it as such.
std::vector<unsigned char> EncodePng(const CapturedImage& image) {
    std::vector<unsigned char> png;
    if (image.Width <= 0 || image.Height <= 0 || image.Rgba.empty()) return png;
    // The library may hand over the file in several pieces, so each is added to the end.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // GL rows run bottom to top, the PNG's top to bottom. Written without
    // alpha: a target's alpha holds data, the window's is opaque.
    std::vector<unsigned char> rgb(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i)
        for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = image.Rgba[i * 4 + c];
    // The flag is global to the library; it is set back so that later writers are not flipped.
    stbi_flip_vertically_on_write(1);
    const int encoded = stbi_write_png_to_func(append, &png, image.Width, image.Height, 3, rgb.data(), image.Width * 3);
    stbi_flip_vertically_on_write(0);
    if (!encoded) png.clear();
    return png;
}

namespace {

// The benchmark's clock step and warm-up: the captured frame is the one the
// benchmark times first.
constexpr double ClockStep = 1.0 / 60.0;
constexpr int FramesBeforeCapture = 3;

// Returns the reason for a failure, or nothing on success.
std::optional<std::string> WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return std::string("the image could not be encoded");
    return ReplaceFile(path.string(), bytes.data(), bytes.size());
}

}  // namespace

// Timing is off while drawing, as the read-backs would count towards the passes. End comes before
// the pointer is cleared, and the caller's timer is put back last.
void RenderCapturedFrame(FrameCapture& capture) {
    PassTimer* timer = FramePassTimer;
    FramePassTimer = nullptr;
    ActiveFrameCapture = &capture;
    DrawScene();
    capture.End();
    ActiveFrameCapture = nullptr;
    FramePassTimer = timer;
}

int RunCapture(const CommandLine& line) {
    namespace fs = std::filesystem;
    const fs::path folder = line.CaptureDir;
    ChangeScene(line.CaptureScene);
    if (!CurrentScene) return 1;
    // The clock is set by hand before Tick and before each frame, so animation does not depend on
    // how fast the machine draws.
    glfwSetTime(0.0);
    CurrentScene->SceneRenderer->Tick();
    // Declared outside the loop because the captured frame goes on from it: the warm-up runs at
    // 1/60, 2/60 and 3/60 s, and the capture at 4/60 s.
    int frame = 1;
    for (; frame <= FramesBeforeCapture; ++frame) {
        DrawCallCount = 0;
        glfwSetTime(frame * ClockStep);
        RunFrame();
        glfwSwapBuffers(MainWindow);
    }
    // The captured frame: measured pass by pass, then drawn once more at
    // the same clock with a copy after every pass, so the copies take no
    // part in the times.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    PassTimer timer(PassClockFor(renderer ? renderer : ""), true);
    DrawCallCount = 0;
    glfwSetTime(frame * ClockStep);
    FramePassTimer = &timer;
    timer.BeginFrame("update");
    RunFrame();
    // Ends the scene's last measured pass, so closing the frame is not counted in it.
    MarkPass("present");
    timer.EndFrame();
    FramePassTimer = nullptr;
    // Completes the measurements that Latest supplies to the CSV further down.
    timer.Finish();
    FrameCapture capture;
    RenderCapturedFrame(capture);
    glfwSwapBuffers(MainWindow);

    int failures = 0;
    // A failed file is logged and counted but does not stop the others; the count decides the exit
    // code at the end.
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        if (const std::optional<std::string> failure = WriteFile(folder / name, bytes)) {
            Log::Err() << "Capture: could not write " << (folder / name).string() << ": " << *failure << std::endl;
            ++failures;
        }
    };
    for (size_t i = 0; i < capture.Passes.size(); ++i) {
        const CapturedPass& pass = capture.Passes[i];
        const int index = static_cast<int>(i) + 1;
        write(CaptureFileName(index, pass.Name), EncodePng(pass.Window));
        for (const CapturedImage& target : pass.Targets)
            write(CaptureFileName(index, pass.Name, target.Target), EncodePng(target));
    }
    write("overdraw.png", EncodePng(DrawOverdrawView()));
    // A scene with a "Light view" setting (the shadow-mapping scene) draws
    // the same frame once more from its light.
    if (CurrentScene->Controls().Set("Light view", true)) {
        glfwSetTime(frame * ClockStep);  // the same clock: nothing moves
        CurrentScene->Update();
        DrawScene();
        // Read straight from the back buffer; this extra frame is not swapped to the screen.
        write("light-view.png", EncodePng(CopyWindowImage()));
    }
    const std::string csv = FormatCaptureCsv(timer.Latest(), capture.Passes);
    write("passes.csv", std::vector<unsigned char>(csv.begin(), csv.end()));
    if (failures > 0) return 1;
    Log::Out() << "Capture: scene " << line.CaptureScene << ", " << capture.Passes.size() << " passes written to "
               << folder.string() << std::endl;
    return 0;
}
