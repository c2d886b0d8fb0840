// Initial noise map, so the scenes that load "Textures/Generated/PerlinMap.raw"
// find one on a fresh clone before scene 8 has ever run. It is the engine's
// own PerlinNoise with the fixed seed 57; scene 8 overwrites it on every entry.
#include "Assets.h"
#include "ImageGen.h"

#include "terrain/PerlinNoise.h"

namespace assetgen {

bool GenerateNoiseMap(const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / "Textures" / "Generated";
    std::filesystem::create_directories(folder);
    return WriteRaw(folder / "PerlinMap.raw", PerlinNoise{57}.Generate());
}

}  // namespace assetgen
