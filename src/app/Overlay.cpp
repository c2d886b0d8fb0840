/*
 * Finds a scene's title among its labels and saves the window as a PNG. A screenshot goes from the
 * back buffer to bytes in memory, is encoded there, and reaches the disk in a single replace step.
 * Failures at any of these steps are gathered into one message for the log, and the caller gets an
 * empty path.
 */
#include "app/Overlay.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "app/Scene.h"
#include "core/Log.h"
#include "gpu/Files.h"

std::string SceneTitle(const std::vector<std::shared_ptr<TextLabel>>& labels) {
    // The title is known only by its place: the first label exactly at TitlePosition wins, and
    // null entries are skipped.
    for (const auto& label : labels)
        if (label && label->Position == TitlePosition) return label->Text;
    return "";
}

std::string SaveScreenshot(const std::string& folder, int sceneId, int width, int height) {
    namespace fs = std::filesystem;
    // Kept instead of thrown, and reported further down as the cause when the folder could not be
    // made.
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part of the current second, 0 to 999, which tells apart shots taken within the same
    // second.
    const int milliseconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::error_code pathError;
    fs::path path = fs::absolute(fs::path(folder) / ScreenshotFileName(sceneId, seconds, milliseconds), pathError);
    // If no absolute path can be formed, the relative one serves for both writing and the message.
    if (pathError) path = fs::path(folder) / ScreenshotFileName(sceneId, seconds, milliseconds);

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Rows are width * 3 bytes without padding, the size `pixels` was given and the stride the
    // encoder is told.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame must be read before the buffers are swapped, since the back buffer's content is
    // undefined afterwards.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Encoded in memory, then written whole under a temporary name and
    // renamed: a full disk leaves no empty or cut PNG behind.
    std::vector<unsigned char> png;
    // The encoder may hand over its output in several pieces, so each is added at the end.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // GL rows run bottom to top, the PNG's top to bottom.
    stbi_flip_vertically_on_write(1);
    const int encoded = stbi_write_png_to_func(append, &png, width, height, 3, pixels.data(), width * 3);
    // The flip setting is global to the library, so it is turned off again for other PNG writers.
    stbi_flip_vertically_on_write(0);
    std::optional<std::string> failure;
    if (!encoded)
        failure = "the image could not be encoded";
    else if (folderError)
        failure = folderError.message();
    else
        failure = ReplaceFile(path.string(), png.data(), png.size());
    // An empty optional from ReplaceFile means the file was written.
    if (failure) {
        Log::Out() << "Screenshot failed: could not write " << path.string() << ": " << *failure << std::endl;
        return "";
    }
    return path.string();
}
