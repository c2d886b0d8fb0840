// Stand-alone pictures: the star field, the bird picture, the rain noise and
// the two particle sprites.
#include "Assets.h"
#include "ImageGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {
namespace {

constexpr float Pi = 3.14159265358979f;

// Signed distance to a closed polygon, negative inside (even-odd rule).
float PolygonDistance(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const glm::vec2 e = v[j] - v[i];
        const glm::vec2 w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

float EllipseDistance(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
    // Scaled-circle approximation; exact enough for antialiasing small shapes.
    const glm::vec2 q = (p - centre) / radii;
    const float k = glm::length(q);
    return (k - 1.0f) * std::min(radii.x, radii.y);
}

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Coverage of a shape from its signed distance, one pixel of smoothing.
float Coverage(float distance, float pixel) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); }

// Centre of pixel (x, y) in [-1, 1]^2 with +y up.
glm::vec2 PixelPoint(int x, int y, int size) {
    return {(2.0f * x + 1.0f) / size - 1.0f, 1.0f - (2.0f * y + 1.0f) / size};
}

// Deep space: a tileable nebula with a field of small stars and a few bright ones.
Image MakeSpace() {
    constexpr int Size = 512;
    Image img(Size, Size, 3);
    std::vector<glm::vec3> field(Size * Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p(x * 4.0f / Size, y * 4.0f / Size);
            const glm::vec2 warp(Fbm2(p + glm::vec2(3.1f, 1.7f), 4, 2001U, 4, 4),
                                 Fbm2(p + glm::vec2(8.3f, 2.8f), 4, 2002U, 4, 4));
            const float cloud = Fbm2(p + 2.0f * warp, 6, 2003U, 4, 4);
            const float dust = Fbm2(p * 2.0f, 5, 2004U, 8, 8);
            const float density = SmoothStep(0.42f, 0.8f, cloud);
            glm::vec3 c = Rgb(4, 5, 14);
            c += density * 1.25f *
                 Ramp({{0.0f, Rgb(60, 20, 110)},
                       {0.45f, Rgb(170, 40, 140)},
                       {0.75f, Rgb(60, 110, 190)},
                       {1.0f, Rgb(160, 220, 240)}},
                      SmoothStep(0.2f, 0.9f, dust * 0.6f + cloud * 0.6f));
            c *= 0.55f + 0.6f * SmoothStep(0.3f, 0.7f, dust);
            const std::uint32_t h = Hash(x, y, 2005U);
            const float r = HashToUnit(h);
            if (r < 0.006f) c += glm::vec3(0.35f + 0.65f * HashToUnit(Hash(h)));
            field[y * Size + x] = c;
        }
    }
    // Bright stars with a soft halo; drawn with wrap-around so the picture still tiles.
    for (int s = 0; s < 70; ++s) {
        const std::uint32_t h = Hash(s, 0, 2006U);
        const glm::vec2 centre(HashToUnit(h) * Size, HashToUnit(Hash(h)) * Size);
        const float radius = 0.6f + 1.6f * std::pow(HashToUnit(Hash(h + 1U)), 3.0f);
        const float hue = HashToUnit(Hash(h + 2U));
        const glm::vec3 tint = Mix(Rgb(170, 200, 255), Rgb(255, 230, 190), hue);
        const int reach = static_cast<int>(std::ceil(radius * 6.0f));
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = static_cast<int>(centre.x) + dx, py = static_cast<int>(centre.y) + dy;
                const glm::vec2 d = glm::vec2(px + 0.5f, py + 0.5f) - centre;
                const float core = std::exp(-glm::dot(d, d) / (radius * radius));
                const float spikes = radius > 1.2f
                                         ? 0.25f * (std::exp(-std::abs(d.x) * 2.0f) + std::exp(-std::abs(d.y) * 2.0f)) *
                                               std::exp(-glm::length(d) / (radius * 3.0f))
                                         : 0.0f;
                field[((py + Size) % Size) * Size + (px + Size) % Size] += tint * (core + spikes);
            }
        }
    }
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) img.Set(x, y, field[y * Size + x]);
    return img;
}

// A bald eagle soaring with spread wings, seen from below against the sky.
Image MakeBird() {
    constexpr int Size = 512;
    const float pixel = 2.0f / Size;
    Image img(Size, Size, 3);

    // Right wing outline from the shoulder along the leading edge to the wrist,
    // then back along the scalloped trailing edge; the left wing mirrors it.
    const std::vector<glm::vec2> wing{
        {0.04f, 0.13f},  {0.20f, 0.21f},  {0.38f, 0.26f},  {0.55f, 0.27f},  {0.70f, 0.24f},  {0.78f, 0.19f},
        {0.79f, 0.05f},  {0.74f, -0.05f}, {0.64f, -0.07f}, {0.58f, -0.10f}, {0.52f, -0.07f}, {0.46f, -0.11f},
        {0.40f, -0.08f}, {0.33f, -0.12f}, {0.27f, -0.09f}, {0.20f, -0.13f}, {0.14f, -0.09f}, {0.04f, -0.06f}};
    // Primary feathers fanning out of the wing tip like fingers.
    struct Feather {
        glm::vec2 Root, Tip;
        float Width;
    };
    const std::vector<Feather> primaries{
        {{0.70f, 0.20f}, {0.95f, 0.22f}, 0.028f},  {{0.72f, 0.15f}, {0.97f, 0.13f}, 0.028f},
        {{0.72f, 0.10f}, {0.96f, 0.04f}, 0.027f},  {{0.71f, 0.05f}, {0.92f, -0.04f}, 0.026f},
        {{0.69f, 0.00f}, {0.86f, -0.10f}, 0.025f}, {{0.65f, -0.03f}, {0.78f, -0.13f}, 0.024f}};
    // Tail fan: narrow at the body, spreading to a rounded end.
    std::vector<glm::vec2> tail{{-0.05f, -0.12f}, {0.05f, -0.12f}};
    for (int i = 0; i <= 10; ++i) {
        const float a = -0.25f * Pi - 0.5f * Pi * static_cast<float>(i) / 10.0f;  // right to left along the end
        tail.push_back(glm::vec2(0.0f, -0.1f) + 0.3f * glm::vec2(0.45f * std::cos(a) / 0.7071f, std::sin(a)));
    }
    const std::vector<glm::vec2> beak{{-0.07f, 0.315f}, {-0.12f, 0.31f},   {-0.155f, 0.29f}, {-0.165f, 0.26f},
                                      {-0.15f, 0.262f}, {-0.135f, 0.275f}, {-0.09f, 0.27f},  {-0.065f, 0.275f}};

    const glm::vec3 brown = Rgb(58, 38, 24);
    const glm::vec3 white = Rgb(242, 240, 232);
    const glm::vec3 yellow = Rgb(238, 180, 40);
    const glm::vec2 shift(0.0f, 0.08f);  // bird sits a little above the centre

    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p = PixelPoint(x, y, Size);

            // Sky: deep blue overhead to pale near the bottom, soft clouds, sun glow top right.
            const float v = 0.5f + 0.5f * p.y;
            glm::vec3 c = Mix(Rgb(190, 215, 235), Rgb(60, 120, 200), v);
            const float cloud = Fbm2(glm::vec2(p.x * 2.5f, p.y * 5.0f) + glm::vec2(4.0f, 9.0f), 5, 2101U);
            c = Mix(c, Rgb(248, 248, 250), SmoothStep(0.55f, 0.8f, cloud) * 0.8f);
            const float sun = glm::length(p - glm::vec2(0.75f, 0.8f));
            c += Rgb(255, 236, 200) * (0.5f * std::exp(-sun * 6.0f));

            const glm::vec2 q = p - shift;
            const glm::vec2 m(std::abs(q.x), q.y);  // mirrored for the symmetric parts
            float wingD = PolygonDistance(m, wing);
            for (const Feather& f : primaries) wingD = std::min(wingD, SegmentDistance(m, f.Root, f.Tip) - f.Width);
            const float bodyD = EllipseDistance(q, {0.0f, 0.02f}, {0.095f, 0.2f});
            const float tailD = PolygonDistance(q, tail) - 0.01f;
            const float headD = std::min(EllipseDistance(q, {-0.025f, 0.26f}, {0.07f, 0.065f}),
                                         EllipseDistance(q, {0.0f, 0.19f}, {0.075f, 0.07f}));
            const float beakD = PolygonDistance(q, beak);
            const float feetD = std::min(EllipseDistance(q, {-0.045f, -0.14f}, {0.025f, 0.04f}),
                                         EllipseDistance(q, {0.045f, -0.14f}, {0.025f, 0.04f}));

            // Wing feathering: darker bands radiating from the shoulder, lighter coverts.
            const float angle = std::atan2(m.y - 0.02f, m.x);
            const float bands = 0.85f + 0.15f * std::sin(angle * 70.0f);
            const float coverts = SmoothStep(0.1f, 0.25f, m.y + 0.15f * (m.x - 0.3f));
            const glm::vec3 wingColour = brown * bands * (0.9f + 0.35f * coverts);
            c = Mix(c, wingColour, Coverage(wingD, pixel));
            const float feather = std::atan2(q.x, q.y + 0.05f);  // fan of feathers from the tail root
            c = Mix(c, white * (0.93f + 0.07f * std::cos(feather * 40.0f)), Coverage(tailD, pixel));
            c = Mix(c, brown * (0.85f + 0.2f * SmoothStep(-0.2f, 0.2f, q.y)), Coverage(bodyD, pixel));
            c = Mix(c, yellow, Coverage(feetD, pixel));
            c = Mix(c, white * (0.92f + 0.08f * SmoothStep(0.15f, 0.3f, q.y)), Coverage(headD, pixel));
            c = Mix(c, yellow * (0.85f + 0.15f * SmoothStep(0.26f, 0.31f, q.y)), Coverage(beakD, pixel));
            // Eye: dark pupil in a yellow ring.
            const float eye = glm::length(q - glm::vec2(-0.05f, 0.28f));
            c = Mix(c, yellow, Coverage(eye - 0.014f, pixel));
            c = Mix(c, Rgb(20, 14, 10), Coverage(eye - 0.008f, pixel));
            img.Set(x, y, c);
        }
    }
    return img;
}

// Tileable grey noise for the rain effect: broad drifts with fine speckle.
Image MakeRainNoise() {
    constexpr int Size = 512;
    Image img(Size, Size, 3);  // grey stored as RGB: the texture loader expects 3 or 4 channels
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p(x * 8.0f / Size, y * 8.0f / Size);
            const float broad = Fbm2(p, 6, 2201U, 8, 8);
            const float fine = ValueNoise2(p * 16.0f, 2202U, 128, 128);
            const float g = std::clamp((broad - 0.5f) * 1.9f + 0.5f + (fine - 0.5f) * 0.25f, 0.0f, 1.0f);
            img.Set(x, y, glm::vec3(g));
        }
    }
    return img;
}

// Flame sprite: a flickering teardrop, white-yellow core to red edge, soft alpha.
Image MakeFire() {
    constexpr int Size = 128;
    Image img(Size, Size, 4);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p = PixelPoint(x, y, Size);
            glm::vec2 q = p - glm::vec2(0.0f, -0.25f);
            q.x *= 1.0f + 1.1f * std::max(q.y, 0.0f);  // narrows towards the tip
            const float lick = Fbm2(glm::vec2(p.x * 3.0f, p.y * 2.0f - 1.0f), 4, 2301U) - 0.5f;
            const float r = glm::length(q / glm::vec2(0.55f, 0.85f)) + lick * 0.5f * (0.6f + q.y);
            const float intensity = std::pow(std::clamp(1.0f - r, 0.0f, 1.0f), 1.2f);
            const glm::vec3 colour = Ramp({{0.0f, Rgb(90, 10, 0)},
                                           {0.25f, Rgb(220, 60, 10)},
                                           {0.55f, Rgb(255, 150, 30)},
                                           {0.8f, Rgb(255, 225, 120)},
                                           {1.0f, Rgb(255, 250, 230)}},
                                          intensity * 1.4f);
            // Faded out before the border so the billboard's square never shows.
            const float window = SmoothStep(0.98f, 0.8f, std::max(std::abs(p.x), std::abs(p.y)));
            const float alpha = SmoothStep(0.0f, 0.45f, intensity) * window;
            img.Set(x, y, colour * SmoothStep(0.0f, 0.15f, intensity), alpha);
        }
    }
    return img;
}

// Six-armed snow crystal with side branches and a faint glow.
Image MakeSnowflake() {
    constexpr int Size = 128;
    const float pixel = 2.0f / Size;
    Image img(Size, Size, 4);
    const float sector = Pi / 3.0f;
    const glm::vec2 dir60(std::cos(sector), std::sin(sector));
    const float branchAt[] = {0.3f, 0.5f, 0.68f};
    const float branchLen[] = {0.26f, 0.2f, 0.12f};
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p = PixelPoint(x, y, Size);
            // Fold into one 30-degree wedge of the six-fold, mirror-symmetric crystal.
            const float r = glm::length(p);
            float a = std::fmod(std::atan2(p.y, p.x) + 2.0f * Pi, sector);
            if (a > 0.5f * sector) a = sector - a;
            const glm::vec2 q(r * std::cos(a), r * std::sin(a));
            float d = SegmentDistance(q, {0.0f, 0.0f}, {0.86f, 0.0f}) - 0.035f;
            for (int i = 0; i < 3; ++i) {
                // Branch of this arm, and the mirrored branch of the neighbouring arm.
                const glm::vec2 root(branchAt[i], 0.0f);
                d = std::min(d, SegmentDistance(q, root, root + dir60 * branchLen[i]) - 0.025f);
                const glm::vec2 root2 = dir60 * branchAt[i];
                d = std::min(d, SegmentDistance(q, root2, root2 + glm::vec2(branchLen[i], 0.0f)) - 0.025f);
            }
            d = std::min(d, r - 0.12f);  // solid hexagonal heart
            const float body = Coverage(d, pixel * 1.5f);
            const float glow = 0.35f * std::exp(-std::max(d, 0.0f) * 18.0f) * SmoothStep(1.0f, 0.7f, r);
            const float alpha = std::max(body, glow);
            const glm::vec3 colour = Mix(Rgb(200, 225, 255), Rgb(255, 255, 255), body);
            img.Set(x, y, colour, alpha);
        }
    }
    return img;
}

}  // namespace

bool GenerateImages(const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / "Textures";
    std::filesystem::create_directories(folder);
    bool ok = WriteJpg(folder / "space.jpg", MakeSpace(), 90);
    ok = WriteJpg(folder / "BigBird.jpg", MakeBird(), 90) && ok;
    ok = WriteJpg(folder / "noise1.jpg", MakeRainNoise(), 90) && ok;
    ok = WritePng(folder / "fire.png", MakeFire()) && ok;
    ok = WritePng(folder / "snowflake.png", MakeSnowflake()) && ok;
    return ok;
}

}  // namespace assetgen
