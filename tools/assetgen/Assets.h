// Entry points of the individual asset generators. Each takes the Resources
// directory, writes its files below it and returns false if any write failed.
#pragma once

#include <filesystem>

namespace assetgen {

bool GenerateSky(const std::filesystem::path& resources);
bool GenerateImages(const std::filesystem::path& resources);
bool GenerateTerrainTextures(const std::filesystem::path& resources);
bool GenerateHeightmap(const std::filesystem::path& resources);
bool GenerateGun(const std::filesystem::path& resources);
bool GenerateNoiseMap(const std::filesystem::path& resources);

}  // namespace assetgen
