// Flintlock pistol: OBJ model, material file and a wood-and-metal texture atlas.
// Built barrel along +x, grip hanging down and back towards -x/-y, lock on the
// +z side; finally scaled to 1.5 units along x with its pivot at the top,
// centred along x and z.
#include "Assets.h"
#include "ImageGen.h"
#include "MeshBuilder.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {
namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Length = 1.5f;
constexpr int AtlasSize = 512;

// Atlas layout (v = 0 is the bottom of the picture, as the texture loader flips it):
// left half wood, top right barrel steel, bottom right lock steel.
constexpr float Margin = 6.0f / AtlasSize;
const AtlasRegion Wood{{Margin, Margin}, {0.5f - Margin, 1.0f - Margin}};
const AtlasRegion Barrel{{0.5f + Margin, 0.5f + Margin}, {1.0f - Margin, 1.0f - Margin}};
const AtlasRegion Steel{{0.5f + Margin, Margin}, {1.0f - Margin, 0.5f - Margin}};

const glm::vec3 AxisX(1.0f, 0.0f, 0.0f), AxisY(0.0f, 1.0f, 0.0f), AxisZ(0.0f, 0.0f, 1.0f);

std::vector<glm::vec2> Circle(glm::vec2 centre, float radius, int points) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < points; ++i) {
        const float a = 2.0f * Pi * static_cast<float>(i) / points;
        out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

// Outline of a bent strip: a centre line with a half-width per control point.
std::vector<glm::vec2> Strip(const std::vector<glm::vec4>& controls, int samples) {
    const std::vector<glm::vec4> line = CatmullRom(controls, samples);
    std::vector<glm::vec2> left, right;
    for (size_t i = 0; i < line.size(); ++i) {
        const glm::vec2 prev(line[i == 0 ? 0 : i - 1]), next(line[i + 1 == line.size() ? i : i + 1]);
        const glm::vec2 t = glm::normalize(next - prev);
        const glm::vec2 n(-t.y, t.x);
        left.push_back(glm::vec2(line[i]) + n * line[i].z);
        right.push_back(glm::vec2(line[i]) - n * line[i].z);
    }
    std::vector<glm::vec2> outline(left.begin(), left.end());
    outline.insert(outline.end(), right.rbegin(), right.rend());
    return outline;
}

std::vector<MeshBuilder::SweepSample> SweepPath(const std::vector<glm::vec4>& controls, int samples) {
    std::vector<MeshBuilder::SweepSample> out;
    for (const glm::vec4& c : CatmullRom(controls, samples)) out.push_back({{c.x, c.y}, c.z, c.w});
    return out;
}

// Stock centre line with (half-height, half-width) at each control point:
// forend tip, under the barrel, lock, wrist, grip, butt.
const std::vector<glm::vec4> StockLine{
    {0.56f, -0.040f, 0.034f, 0.034f},  {0.30f, -0.040f, 0.040f, 0.037f},  {0.02f, -0.043f, 0.050f, 0.042f},
    {-0.16f, -0.046f, 0.068f, 0.050f}, {-0.27f, -0.068f, 0.060f, 0.045f}, {-0.37f, -0.135f, 0.052f, 0.041f},
    {-0.46f, -0.235f, 0.058f, 0.044f}, {-0.54f, -0.330f, 0.068f, 0.050f}, {-0.585f, -0.385f, 0.076f, 0.054f}};

void BuildGun(MeshBuilder& mesh) {
    // Barrel: breech reinforce, a band, taper, muzzle swell, then down the bore.
    mesh.BeginPart("Barrel");
    mesh.Lathe({0.0f, 0.0f, 0.0f}, AxisX, AxisY,
               {{-0.165f, 0.0f},
                {-0.165f, 0.049f},
                {-0.09f, 0.049f},
                {-0.085f, 0.054f},
                {-0.06f, 0.054f},
                {-0.055f, 0.048f},
                {0.16f, 0.045f},
                {0.165f, 0.048f},
                {0.19f, 0.048f},
                {0.195f, 0.044f},
                {0.70f, 0.038f},
                {0.73f, 0.039f},
                {0.745f, 0.044f},
                {0.80f, 0.044f},
                {0.80f, 0.017f},
                {0.70f, 0.017f},
                {0.70f, 0.0f}},
               24, Barrel);
    // Front sight blade.
    mesh.Extrude({{0.752f, 0.036f}, {0.778f, 0.036f}, {0.772f, 0.055f}, {0.760f, 0.057f}}, -0.004f, 0.004f, Barrel);

    mesh.BeginPart("Stock");
    mesh.Sweep(SweepPath(StockLine, 64), 0.0f, 2.6f, 24, Wood);

    // Metal nose cap on the forend tip and a butt cap closing the grip.
    mesh.BeginPart("Furniture");
    mesh.Sweep(SweepPath({{0.585f, -0.040f, 0.036f, 0.036f}, {0.555f, -0.040f, 0.036f, 0.036f}}, 3), 0.0f, 2.6f, 24,
               Steel);
    {
        const glm::vec4 end = StockLine.back();
        const glm::vec4 before = StockLine[StockLine.size() - 2];
        const glm::vec3 axis = glm::normalize(glm::vec3(end.x - before.x, end.y - before.y, 0.0f));
        const glm::vec3 across(-axis.y, axis.x, 0.0f);
        std::vector<glm::vec2> dome{{-0.035f, 0.0f}, {-0.035f, 1.0f}};
        for (int i = 0; i <= 8; ++i) {
            const float a = 0.5f * Pi * static_cast<float>(i) / 8.0f;
            dome.push_back({0.035f * std::sin(a), std::cos(a)});
        }
        mesh.Lathe({end.x, end.y, 0.0f}, axis, across, dome, 24, Steel, end.z * 1.08f, end.w * 1.08f);
    }

    // Ramrod in its channel under the barrel, with a metal tip and a pipe.
    mesh.BeginPart("Ramrod");
    mesh.Lathe({0.0f, -0.086f, 0.0f}, AxisX, AxisY,
               {{-0.10f, 0.0f}, {-0.10f, 0.011f}, {0.555f, 0.011f}, {0.555f, 0.0f}}, 14, Wood);
    mesh.Lathe({0.0f, -0.086f, 0.0f}, AxisX, AxisY,
               {{0.555f, 0.0f}, {0.555f, 0.0135f}, {0.595f, 0.0135f}, {0.60f, 0.009f}, {0.60f, 0.0f}}, 14, Steel);
    mesh.Lathe({0.0f, -0.086f, 0.0f}, AxisX, AxisY, {{0.33f, 0.0f}, {0.33f, 0.017f}, {0.37f, 0.017f}, {0.37f, 0.0f}},
               14, Steel);

    // Lock plate on the right (+z) side: a long teardrop with a rounded front.
    mesh.BeginPart("LockPlate");
    {
        std::vector<glm::vec2> plate;
        for (int i = 0; i <= 12; ++i) {  // rounded front, bottom to top
            const float a = -0.5f * Pi + Pi * static_cast<float>(i) / 12.0f;
            plate.push_back(glm::vec2(0.005f, -0.045f) + 0.028f * glm::vec2(std::cos(a), std::sin(a)));
        }
        plate.push_back({-0.19f, -0.017f});
        plate.push_back({-0.245f, -0.024f});
        plate.push_back({-0.285f, -0.045f});  // pointed tail
        plate.push_back({-0.25f, -0.062f});
        plate.push_back({-0.19f, -0.073f});
        mesh.Extrude(plate, 0.036f, 0.055f, Steel);
    }
    // Side plate on the left (-z) side holding the lock screws.
    mesh.Extrude(Strip({{0.0f, -0.045f, 0.012f, 0},
                        {-0.1f, -0.05f, 0.016f, 0},
                        {-0.2f, -0.045f, 0.012f, 0},
                        {-0.26f, -0.06f, 0.008f, 0}},
                       16),
                 -0.053f, -0.038f, Steel);
    for (float x : {-0.03f, -0.17f}) {
        mesh.Lathe({x, -0.046f, 0.0f}, AxisZ, AxisX,
                   {{0.052f, 0.0f}, {0.052f, 0.010f}, {0.058f, 0.008f}, {0.06f, 0.0f}}, 12, Steel);
        mesh.Lathe({x, -0.046f, 0.0f}, -AxisZ, AxisX,
                   {{0.050f, 0.0f}, {0.050f, 0.011f}, {0.057f, 0.009f}, {0.059f, 0.0f}}, 12, Steel);
    }

    // Cock: tumbler disc, S-shaped neck rising forward, jaws clamping the flint.
    mesh.BeginPart("Hammer");
    mesh.Extrude(Circle({-0.175f, -0.045f}, 0.024f, 20), 0.050f, 0.066f, Steel);
    mesh.Extrude(Strip({{-0.175f, -0.050f, 0.014f, 0},
                        {-0.200f, -0.005f, 0.012f, 0},
                        {-0.172f, 0.030f, 0.011f, 0},
                        {-0.130f, 0.038f, 0.012f, 0}},
                       24),
                 0.051f, 0.065f, Steel);
    mesh.Extrude({{-0.145f, 0.028f}, {-0.090f, 0.030f}, {-0.092f, 0.046f}, {-0.145f, 0.046f}}, 0.046f, 0.070f, Steel);
    mesh.Extrude({{-0.145f, 0.064f}, {-0.092f, 0.064f}, {-0.094f, 0.077f}, {-0.140f, 0.080f}}, 0.046f, 0.070f, Steel);
    mesh.Extrude({{-0.100f, 0.046f}, {-0.074f, 0.049f}, {-0.077f, 0.061f}, {-0.100f, 0.064f}}, 0.048f, 0.068f, Steel);
    mesh.Lathe({-0.132f, 0.0f, 0.058f}, AxisY, AxisX,
               {{0.022f, 0.0f}, {0.022f, 0.006f}, {0.095f, 0.006f}, {0.095f, 0.011f}, {0.104f, 0.011f}, {0.106f, 0.0f}},
               12, Steel);
    mesh.Lathe({-0.175f, -0.045f, 0.0f}, AxisZ, AxisX,
               {{0.066f, 0.0f}, {0.066f, 0.010f}, {0.072f, 0.008f}, {0.074f, 0.0f}}, 12, Steel);

    // Frizzen standing over the priming pan, and its spring along the lock plate.
    mesh.BeginPart("Frizzen");
    mesh.Extrude({{-0.075f, -0.022f}, {-0.030f, -0.022f}, {-0.030f, -0.006f}, {-0.075f, -0.006f}}, 0.036f, 0.072f,
                 Steel);
    mesh.Extrude({{-0.078f, -0.006f},
                  {-0.030f, -0.006f},
                  {-0.030f, 0.003f},
                  {-0.050f, 0.003f},
                  {-0.046f, 0.040f},
                  {-0.052f, 0.075f},
                  {-0.064f, 0.078f},
                  {-0.058f, 0.040f},
                  {-0.062f, 0.003f},
                  {-0.078f, 0.003f}},
                 0.044f, 0.070f, Steel);
    mesh.Extrude(Strip({{-0.035f, -0.030f, 0.004f, 0}, {0.0f, -0.055f, 0.005f, 0}, {0.02f, -0.05f, 0.004f, 0}}, 12),
                 0.055f, 0.062f, Steel);

    // Trigger blade curling back, and the guard looping round it.
    mesh.BeginPart("Trigger");
    mesh.Extrude(Strip({{-0.140f, -0.095f, 0.008f, 0},
                        {-0.145f, -0.140f, 0.007f, 0},
                        {-0.165f, -0.175f, 0.006f, 0},
                        {-0.190f, -0.188f, 0.005f, 0}},
                       20),
                 -0.006f, 0.006f, Steel);
    mesh.BeginPart("TriggerGuard");
    mesh.Sweep(SweepPath({{0.03f, -0.075f, 0.006f, 0.010f},
                          {-0.035f, -0.110f, 0.006f, 0.011f},
                          {-0.095f, -0.180f, 0.006f, 0.012f},
                          {-0.165f, -0.222f, 0.007f, 0.012f},
                          {-0.245f, -0.218f, 0.006f, 0.012f},
                          {-0.300f, -0.190f, 0.006f, 0.011f},
                          {-0.335f, -0.160f, 0.006f, 0.010f}},
                         40),
               0.0f, 4.0f, 12, Steel);
}

// Wood grain for the stock (grain running along v), browned barrel steel and
// lock steel with faint engraving.
Image MakeAtlas() {
    Image img(AtlasSize, AtlasSize, 3);
    for (int y = 0; y < AtlasSize; ++y) {
        for (int x = 0; x < AtlasSize; ++x) {
            const float u = (x + 0.5f) / AtlasSize;
            const float v = 1.0f - (y + 0.5f) / AtlasSize;
            glm::vec3 c;
            if (u < 0.5f) {
                const glm::vec2 p(u * 2.0f, v);
                const float warp = Fbm2(glm::vec2(p.x * 3.0f, p.y * 1.5f), 4, 5001U);
                const float rings = p.x * 9.0f + warp * 4.0f + 0.6f * std::sin(p.y * 7.0f + warp * 3.0f);
                const float band = 0.5f + 0.5f * std::sin(rings * 2.0f * Pi);
                const float fibre = Fbm2(glm::vec2(p.x * 180.0f, p.y * 6.0f), 3, 5002U);
                c = Mix(Rgb(74, 38, 18), Rgb(132, 76, 38), std::pow(band, 1.6f));
                c *= 0.82f + 0.3f * fibre;
                if (HashToUnit(Hash(x / 2, y / 6, 5003U)) < 0.012f) c *= 0.75f;  // pores stretched along the grain
            } else if (v >= 0.5f) {
                const glm::vec2 p((u - 0.5f) * 2.0f, (v - 0.5f) * 2.0f);
                const float mottle = Fbm2(p * 6.0f, 5, 5101U);
                const float brushed = Fbm2(glm::vec2(p.x * 200.0f, p.y * 4.0f), 2, 5102U);
                c = Mix(Rgb(38, 40, 46), Rgb(70, 72, 80), mottle) * (0.85f + 0.3f * brushed);
            } else {
                const glm::vec2 p((u - 0.5f) * 2.0f, v * 2.0f);
                const float mottle = Fbm2(p * 8.0f, 5, 5201U);
                c = Mix(Rgb(62, 64, 70), Rgb(104, 106, 112), mottle);
                // Scrollwork: spirals around a few centres drawn as thin darker lines.
                const CellDistances cell = Cellular2(p * 5.0f, 5202U);
                const float spiral = std::sin(cell.F1 * 60.0f + 6.0f * HashToUnit(cell.CellHash));
                c *= 1.0f - 0.25f * SmoothStep(0.8f, 0.97f, spiral) * SmoothStep(0.45f, 0.2f, cell.F1);
            }
            img.Set(x, y, c);
        }
    }
    return img;
}

}  // namespace

bool GenerateGun(const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / "Models" / "Flintlock";
    std::filesystem::create_directories(folder);

    MeshBuilder mesh;
    BuildGun(mesh);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const Vertex& v : mesh.Vertices()) {
        lo = glm::min(lo, v.Position);
        hi = glm::max(hi, v.Position);
    }
    // Pivot at the top of the barrel line, centred along x and z: the scenes
    // place the gun above eye level, so it hangs below its position.
    const glm::vec3 centre = 0.5f * (lo + hi);
    mesh.Transform(-glm::vec3(centre.x, hi.y, centre.z), Length / (hi.x - lo.x));

    bool ok = mesh.WriteObj(folder / "Gun.obj", "Gun.mtl", "GunMaterial");
    const std::filesystem::path mtlPath = folder / "Gun.mtl";
    std::FILE* f = std::fopen(mtlPath.string().c_str(), "wb");
    if (f) {
        std::fputs(
            "newmtl GunMaterial\nKa 0.2 0.2 0.2\nKd 1.0 1.0 1.0\nKs 0.5 0.5 0.5\nNs 48\nillum 2\n"
            "map_Kd Gun_Diffuse.png\n",
            f);
        ok = std::fclose(f) == 0 && ok;
    } else {
        ok = false;
    }
    if (!ok) std::fprintf(stderr, "assetgen: cannot write the gun model in %s\n", folder.string().c_str());
    ok = WritePng(folder / "Gun_Diffuse.png", MakeAtlas()) && ok;
    return ok;
}

}  // namespace assetgen
