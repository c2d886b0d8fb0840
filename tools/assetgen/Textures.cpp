// Terrain surface textures. Every noise term uses a lattice period that divides
// the image, so each texture wraps seamlessly when tiled across the terrain.
#include "Assets.h"
#include "ImageGen.h"

#include <cmath>
#include <functional>

namespace assetgen {
namespace {

constexpr int Size = 512;

// Fills an image from a colour function of the texture coordinate in [0, 1)^2.
Image Paint(const std::function<glm::vec3(glm::vec2)>& colour) {
    Image img(Size, Size, 3);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) img.Set(x, y, colour(glm::vec2((x + 0.5f) / Size, (y + 0.5f) / Size)));
    return img;
}

// Tileable fbm over the unit square with `cells` lattice cells per side.
float Tile(glm::vec2 uv, int cells, int octaves, std::uint32_t seed) {
    return Fbm2(uv * static_cast<float>(cells), octaves, seed, cells, cells);
}

float Cells(glm::vec2 uv, int cells, std::uint32_t seed, float& edge) {
    const CellDistances c = Cellular2(uv * static_cast<float>(cells), seed, cells);
    edge = c.F2 - c.F1;
    return c.F1;
}

glm::vec3 Grass(glm::vec2 uv) {
    // Blades: noise stretched along one axis, crossed at two scales.
    const float blades = Fbm2(glm::vec2(uv.x * 256.0f, uv.y * 32.0f), 3, 3001U, 256, 32);
    const float blades2 = Fbm2(glm::vec2(uv.x * 48.0f, uv.y * 128.0f), 3, 3002U, 48, 128);
    const float clumps = Tile(uv, 6, 5, 3003U);
    const float dry = SmoothStep(0.58f, 0.75f, Tile(uv, 4, 4, 3004U));
    glm::vec3 c = Mix(Rgb(34, 58, 22), Rgb(68, 98, 36), clumps);
    c = Mix(c, Rgb(104, 104, 52), dry * 0.6f);
    c *= 0.7f + 0.45f * blades * blades2 * 1.6f;
    return c;
}

glm::vec3 DirtDark(glm::vec2 uv) {
    const float soil = Tile(uv, 8, 6, 3101U);
    const float grain = Tile(uv, 128, 2, 3102U);
    float edge;
    const float f1 = Cells(uv, 24, 3103U, edge);
    glm::vec3 c = Mix(Rgb(44, 30, 20), Rgb(84, 60, 38), soil);
    c *= 0.8f + 0.35f * grain;
    // Small stones: lighter blobs with a shadowed rim.
    const float stone = SmoothStep(0.32f, 0.22f, f1) * SmoothStep(0.55f, 0.65f, Tile(uv, 16, 2, 3104U));
    c = Mix(c, Rgb(100, 88, 74) * (0.8f + 0.3f * grain), stone);
    c *= 1.0f - 0.3f * SmoothStep(0.38f, 0.3f, f1) * (1.0f - stone);
    return c;
}

glm::vec3 DirtLight(glm::vec2 uv) {
    const float base = Tile(uv, 6, 6, 3201U);
    const float grain = Tile(uv, 160, 2, 3202U);
    float edge;
    Cells(uv, 10, 3203U, edge);
    glm::vec3 c = Mix(Rgb(150, 118, 80), Rgb(196, 164, 118), base);
    c *= 0.85f + 0.25f * grain;
    // Dry cracks along the cell borders, fading in and out.
    const float crack = SmoothStep(0.06f, 0.0f, edge) * SmoothStep(0.45f, 0.6f, Tile(uv, 5, 3, 3204U));
    c *= 1.0f - 0.35f * crack;
    return c;
}

glm::vec3 Stone(glm::vec2 uv) {
    const float base = Tile(uv, 5, 6, 3301U);
    const float fine = Tile(uv, 64, 3, 3302U);
    // Strata: bands bent by noise, as in weathered sedimentary rock.
    const float bend = Tile(uv, 3, 4, 3305U);
    const float strata = 0.5f + 0.5f * std::sin((uv.y * 10.0f + bend * 3.0f) * 6.2831853f);
    // Irregular fractures: cell borders of a warped cellular pattern, only in places.
    const glm::vec2 warp(Tile(uv, 8, 3, 3306U), Tile(uv + glm::vec2(0.37f, 0.61f), 8, 3, 3307U));
    float edge;
    Cells(uv + (warp - 0.5f) * 0.08f, 6, 3303U, edge);
    const float crackMask = SmoothStep(0.45f, 0.6f, Tile(uv, 4, 3, 3308U));
    glm::vec3 c = Mix(Rgb(96, 92, 86), Rgb(150, 146, 138), base);
    c *= 0.86f + 0.14f * strata;
    c *= 0.75f + 0.4f * fine;
    c *= 1.0f - 0.5f * SmoothStep(0.04f, 0.0f, edge) * crackMask;
    const float lichen = SmoothStep(0.64f, 0.76f, Tile(uv, 12, 4, 3304U));
    c = Mix(c, Rgb(110, 116, 72), lichen * 0.45f);
    return c;
}

glm::vec3 Snow(glm::vec2 uv) {
    const float drift = Tile(uv, 4, 6, 3401U);
    const float fine = Tile(uv, 96, 2, 3402U);
    glm::vec3 c = Mix(Rgb(214, 224, 240), Rgb(248, 250, 253), SmoothStep(0.3f, 0.7f, drift));
    c *= 0.95f + 0.07f * fine;
    // Sparse glints.
    const glm::ivec2 texel(static_cast<int>(uv.x * Size), static_cast<int>(uv.y * Size));
    if (HashToUnit(Hash(texel.x, texel.y, 3403U)) < 0.002f) c = glm::vec3(1.0f);
    return c;
}

}  // namespace

bool GenerateTerrainTextures(const std::filesystem::path& resources) {
    // The terrain loads its textures from "textures" (lower case), beside "Textures".
    const std::filesystem::path folder = resources / "textures";
    std::filesystem::create_directories(folder);
    bool ok = WritePng(folder / "Grass_Dark.png", Paint(Grass));
    ok = WritePng(folder / "Dirt_Dark.png", Paint(DirtDark)) && ok;
    ok = WritePng(folder / "Dirt_Light.png", Paint(DirtLight)) && ok;
    ok = WritePng(folder / "Stone.png", Paint(Stone)) && ok;
    ok = WritePng(folder / "Snow.png", Paint(Snow)) && ok;
    return ok;
}

}  // namespace assetgen
