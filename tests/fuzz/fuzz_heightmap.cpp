// libFuzzer target: a RAW height file of any content and size through the
// reader, the scaling and the smoothing pass, and the grid built from it.
// The first two bytes choose the grid (1 to 64 rows and columns).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../support/TemporaryFolder.h"
#include "terrain/HeightMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t rows = data[0] % 64 + 1;
    const std::uint32_t columns = data[1] % 64 + 1;

    // One scratch file per fuzzing process, in a folder removed when it exits.
    static const TemporaryFolder scratch("fuzz-heightmap");
    static const std::string path = scratch.File("heights.raw");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data + 2, 1, size - 2, file);
    std::fclose(file);

    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    const auto bytes = ReadRawHeights(path, count);
    if (!bytes || bytes->size() != count) __builtin_trap();
    // Short files read as zeros, long ones are cut.
    for (std::size_t k = 0; k < count; ++k)
        if ((*bytes)[k] != (k + 2 < size ? data[k + 2] : 0)) __builtin_trap();

    const std::vector<float> heights = ScaleHeights(*bytes, 1.56f, -10.0f);
    const std::vector<float> smooth = SmoothHeights(heights, rows, columns);
    if (smooth.size() != count) __builtin_trap();
    // A weighted mean stays within the range of what it averages.
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    for (const float h : smooth)
        if (!(h >= *low - 1e-3f && h <= *high + 1e-3f)) __builtin_trap();

    HeightMapInfo info;
    info.FilePath = path;
    info.Rows = rows;
    info.Columns = columns;
    info.HeightScale = 1.56f;
    info.HeightOffset = -10.0f;
    const std::vector<float> vertices = TerrainVertices(smooth, info);
    for (const float value : vertices)
        if (!std::isfinite(value)) __builtin_trap();
    for (const unsigned index : TerrainIndices(rows, columns))
        if (index >= count) __builtin_trap();
    return 0;
}
