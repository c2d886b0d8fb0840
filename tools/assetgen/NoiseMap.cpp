// Initial noise map, so the scenes that load "Textures/Generated/PerlinMap.raw"
// find one on a fresh clone before scene 8 has ever run. It is the engine's
// own PerlinNoise with the fixed seed 57; scene 8 overwrites it on every entry.
#include "Assets.h"

#include <fstream>
#include <iostream>
#include <vector>

#include "terrain/PerlinNoise.h"

namespace assetgen {

bool GenerateNoiseMap(const std::filesystem::path& resources) {
  const std::filesystem::path folder = resources / "Textures" / "Generated";
  std::filesystem::create_directories(folder);
  const std::vector<unsigned char> map = PerlinNoise{57}.Generate();
  const std::filesystem::path path = folder / "PerlinMap.raw";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
  out.close();
  if (!out) {
    std::cerr << "assetgen: cannot write " << path.string() << '\n';
    return false;
  }
  return true;
}

}  // namespace assetgen
