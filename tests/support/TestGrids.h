#pragma once

#include <cstdint>

#include "terrain/TerrainGrid.h"

// A height-map description of `rows` x `columns` samples `spacing` apart,
// everything else at its default.
inline HeightMapInfo Grid(std::uint32_t rows, std::uint32_t columns, float spacing = 1.0f) {
    HeightMapInfo info;
    info.Rows = rows;
    info.Columns = columns;
    info.CellSpacing = spacing;
    return info;
}
