#pragma once

#include <string>

#include "terrain/HeightMap.h"

// The generated 512 x 512 noise terrain of the noise, shadow, deferred and
// frame-buffer scenes: 5 units per sample step, sample 0 at -500.
inline HeightMapInfo PerlinTerrainInfo(const std::string& path) {
    HeightMapInfo info;
    info.FilePath = path;
    info.Rows = 512;
    info.Columns = 512;
    info.HeightScale = 5.0f;
    info.HeightOffset = -500.0f;
    info.CellSpacing = 1.0f;
    return info;
}
