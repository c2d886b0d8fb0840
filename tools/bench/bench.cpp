// Median timings of the terrain and noise paths:
//   - PerlinNoise::Generate against the straightforward recipe (and the speed-up),
//   - HeightMap::Load of Resources/Textures/Heightmap.raw (read, smooth, normals, indices, upload),
//   - entering scene 8 (SceneA01S03 construction and Init: generate, write, load).
// Run from the repository root under a display (xvfb-run). JPEG files that
// the scene-8 runs add to Resources/Textures/Generated/ are removed again.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ReferenceNoise.h"
#include "app/App.h"
#include "core/Camera.h"
#include "gpu/Shader.h"
#include "scenes/SceneA01S03.h"
#include "terrain/HeightMap.h"
#include "terrain/PerlinNoise.h"

namespace fs = std::filesystem;

namespace {

constexpr int Repetitions = 11;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of each of `Repetitions` runs of `body`.
std::vector<double> Time(const std::function<void()>& body) {
    std::vector<double> ms;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return ms;
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%-44s median %8.2f ms   (min %8.2f, max %8.2f, n = %zu)\n", what, Median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

std::set<fs::path> GeneratedFiles() {
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator("Resources/Textures/Generated")) files.insert(entry.path());
    return files;
}

}  // namespace

int main() {
    // Noise first: it needs no GL.
    const std::int32_t seed = ClockSeed();
    std::vector<unsigned char> fast, direct;
    const std::vector<double> directMs = Time([&] { direct = reference::Generate(seed); });
    const std::vector<double> fastMs = Time([&] { fast = PerlinNoise{seed}.Generate(); });
    Report("Generate, straightforward recipe", directMs);
    Report("Generate, PerlinNoise", fastMs);
    std::printf("%-44s %8.1fx   (maps %s, seed %d)\n", "speed-up", Median(directMs) / Median(fastMs),
                fast == direct ? "identical" : "DIFFER", seed);

    if (!glfwInit()) {
        std::fprintf(stderr, "bench: glfwInit failed (is DISPLAY set?)\n");
        return 2;
    }
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    MainWindow = glfwCreateWindow(1920, 1080, "bench", nullptr, nullptr);
    if (!MainWindow) {
        std::fprintf(stderr, "bench: could not create a GL 4.6 core window\n");
        return 2;
    }
    glfwMakeContextCurrent(MainWindow);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return 2;
    while (glGetError() != GL_NO_ERROR) {
    }
    ApplyGlobalGlState();

    {
        auto camera = std::make_shared<Camera>();
        auto shader = std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
        HeightMap terrain(camera, shader);
        const HeightMapInfo info{"Resources/Textures/Heightmap.raw", 512, 512, 1.56f, 0.0f, 1.0f};
        bool loaded = true;
        Report("HeightMap::Load 512 x 512", Time([&] { loaded = terrain.Load(info) && loaded; }));
        glFinish();
        if (!loaded) std::printf("  (the height file did not load)\n");
    }

    {
        const std::set<fs::path> before = GeneratedFiles();
        // The first entry also compiles shaders the driver caches; time the steady state.
        {
            auto warm = std::make_shared<SceneA01S03>();
            warm->Init();
        }
        Report("Enter scene 8 (construct + Init)", Time([] {
                   auto scene = std::make_shared<SceneA01S03>();
                   scene->Init();
                   glFinish();
               }));
        for (const fs::path& file : GeneratedFiles())
            if (!before.count(file) && file.extension() == ".jpg") fs::remove(file);
    }

    glfwTerminate();
    MainWindow = nullptr;
    return fast == direct ? 0 : 1;
}
