// assetgen <Resources directory>
// Writes every image, model and height file the scenes load. The output is
// deterministic: fixed seeds, no clock, so every build produces the same bytes.
#include "Assets.h"

#include <chrono>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: assetgen <Resources directory>\n";
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const auto start = std::chrono::steady_clock::now();

    struct Step {
        const char* Name;
        bool (*Run)(const std::filesystem::path&);
    };
    const Step steps[] = {{"sky", assetgen::GenerateSky},
                          {"images", assetgen::GenerateImages},
                          {"terrain textures", assetgen::GenerateTerrainTextures},
                          {"height map", assetgen::GenerateHeightmap},
                          {"gun", assetgen::GenerateGun},
                          {"noise map", assetgen::GenerateNoiseMap}};

    int failures = 0;
    for (const Step& step : steps) {
        try {
            if (!step.Run(resources)) {
                std::cerr << "assetgen: " << step.Name << " failed\n";
                ++failures;
            }
        } catch (const std::exception& e) {  // e.g. create_directories on a read-only tree
            std::cerr << "assetgen: " << step.Name << ": " << e.what() << '\n';
            ++failures;
        }
    }

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "assetgen: " << (failures ? "FAILED" : "wrote") << " assets in " << resources.string() << " (" << ms
              << " ms" << (failures ? ", " + std::to_string(failures) + " step(s) failed" : "") << ")\n";
    return failures ? 1 : 0;
}
