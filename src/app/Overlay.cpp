#include "app/Overlay.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/Scene.h"

std::string SceneTitle(const std::vector<std::shared_ptr<TextLabel>>& labels) {
    for (const auto& label : labels)
        if (label && label->Position == TitlePosition) return label->Text;
    return "";
}

std::string SaveScreenshot(const std::string& folder, int sceneId, int width, int height) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int milliseconds =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    const fs::path path = fs::absolute(fs::path(folder) / ScreenshotFileName(sceneId, seconds, milliseconds), ec);

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom to top, the PNG's top to bottom.
    stbi_flip_vertically_on_write(1);
    const int written = stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3);
    stbi_flip_vertically_on_write(0);
    if (!written) {
        std::cout << "Screenshot failed: could not write " << path.string()
                  << (ec ? " (" + ec.message() + ")" : std::string()) << std::endl;
        return "";
    }
    return path.string();
}
