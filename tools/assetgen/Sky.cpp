// Mountain sky cube map. The sky is a function of view direction only, so the
// six faces meet without seams as long as every texel is mapped to its
// direction with the same face table OpenGL uses to sample a cube map.
#include "Assets.h"
#include "ImageGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

namespace assetgen {
namespace {

// 512 texels a face: Mesa's software renderer builds the mip chain of a
// 1024-texel cube map roughly eight times slower (about 230 ms against 28 ms
// per sky load), and every scene loads the sky when it starts.
constexpr int FaceSize = 512;
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;
constexpr float TexelAngle = 0.5f * Pi / FaceSize;

// Sun placed where the scenes' default directional light comes from: (-1, -1, 0) reversed.
const glm::vec3 SunDir = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
const float SunAzimuth = std::atan2(SunDir.z, SunDir.x);

// In the cube texture's upload order: +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<const char*, 6> FaceFiles{"Right.jpg", "Left.jpg", "Up.jpg", "Down.jpg", "Back.jpg", "Front.jpg"};

// Inverse of the cube-map face selection: OpenGL picks face `face` for a
// direction whose major axis it is and samples at s = (sc/|ma| + 1)/2,
// t = (tc/|ma| + 1)/2; t = 0 is the first uploaded row.
glm::vec3 FaceDirection(int face, float s, float t) {
    const float sc = 2.0f * s - 1.0f;
    const float tc = 2.0f * t - 1.0f;
    switch (face) {
        case 0:
            return {1.0f, -tc, -sc};
        case 1:
            return {-1.0f, -tc, sc};
        case 2:
            return {sc, 1.0f, tc};
        case 3:
            return {sc, -1.0f, -tc};
        case 4:
            return {sc, -tc, 1.0f};
        default:
            return {-sc, -tc, -1.0f};
    }
}

// One ring of mountains on the horizon: ridge elevation (radians) as a
// function of azimuth, tabulated once because every texel needs it. The slope
// is taken from a smoothed copy so that fine crags do not streak the shading.
struct RidgeLayer {
    static constexpr int Samples = 16384;
    static constexpr int SlopeWindow = 40;
    std::vector<float> Elevation;
    std::vector<float> Slope;  // d(elevation)/d(azimuth), smoothed

    template <typename F>
    explicit RidgeLayer(F&& ridge) : Elevation(Samples), Slope(Samples) {
        for (int i = 0; i < Samples; ++i) Elevation[i] = ridge(static_cast<float>(i) / Samples);
        const float span = TwoPi * (2 * SlopeWindow) / Samples;
        for (int i = 0; i < Samples; ++i) {
            const float next = Elevation[(i + SlopeWindow) % Samples];
            const float prev = Elevation[(i + Samples - SlopeWindow) % Samples];
            Slope[i] = (next - prev) / span;
        }
    }

    // u in [0, 1) around the horizon.
    void Sample(float u, float& elevation, float& slope) const {
        const float x = u * Samples;
        const float fx = std::floor(x);
        const float t = x - fx;
        const int i0 = static_cast<int>(fx) % Samples;
        const int i1 = (i0 + 1) % Samples;
        elevation = Elevation[i0] + (Elevation[i1] - Elevation[i0]) * t;
        slope = Slope[i0] + (Slope[i1] - Slope[i0]) * t;
    }
};

// Rock relief on a mountain range: a noise height field over (azimuth,
// elevation), returned with its gradient per radian.
struct Relief {
    float Height;
    glm::vec2 Gradient;
};
Relief RockRelief(float u, float elevation, float cellsPerRadian, int octaves, std::uint32_t seed) {
    const int period = static_cast<int>(cellsPerRadian * TwoPi);
    const float k = static_cast<float>(period);
    auto f = [&](float uu, float ee) { return Fbm2(glm::vec2(uu * k, ee * cellsPerRadian), octaves, seed, period, 0); };
    const float h = 0.2f / cellsPerRadian;  // step in radians
    const float du = h / TwoPi;
    Relief r;
    r.Height = f(u, elevation);
    r.Gradient =
        glm::vec2(f(u + du, elevation) - f(u - du, elevation), f(u, elevation + h) - f(u, elevation - h)) / (2.0f * h);
    return r;
}

class MountainSky {
public:
    MountainSky()
        : Far_([](float u) {
              // Tall, sharp peaks: ridged noise, sharpened.
              const float n = Fbm1(u * 8.0f, 7, 1101U, 8);
              const float ridged = 1.0f - std::abs(2.0f * n - 1.0f);
              return 0.03f + 0.26f * std::pow(ridged, 2.0f) + 0.012f * Fbm1(u * 64.0f, 4, 1102U, 64);
          }),
          Mid_([](float u) {
              const float n = Fbm1(u * 12.0f, 6, 1201U, 12);
              return 0.02f + 0.22f * n * n + 0.004f * Fbm1(u * 128.0f, 3, 1202U, 128);
          }),
          Near_([](float u) {
              // Rolling wooded hills; the fine octave gives a tree-line silhouette.
              const float n = Fbm1(u * 6.0f, 5, 1301U, 6);
              return 0.006f + 0.12f * SmoothStep(0.3f, 0.8f, n) + 0.0025f * Fbm1(u * 1024.0f, 2, 1302U, 1024);
          }) {}

    glm::vec3 Colour(glm::vec3 d, float aa) const {
        d = glm::normalize(d);
        const float elevation = std::asin(std::clamp(d.y, -1.0f, 1.0f));
        const float azimuth = std::atan2(d.z, d.x);
        float u = azimuth / TwoPi + 0.5f;
        if (u >= 1.0f) u -= 1.0f;

        // Below the near hills lies only the valley floor.
        if (elevation < -0.1f) return Ground(d);
        if (elevation > 0.35f) return Sky(d, elevation, azimuth);

        // Coverage of the three ranges, nearest first: hidden ranges are not shaded.
        float farRidge, farSlope, midRidge, midSlope, nearRidge, nearSlope;
        Far_.Sample(u, farRidge, farSlope);
        Mid_.Sample(u, midRidge, midSlope);
        Near_.Sample(u, nearRidge, nearSlope);
        auto coverage = [&](float ridge) { return 1.0f - SmoothStep(ridge - aa, ridge + aa, elevation); };
        const float nearCover = coverage(nearRidge);
        const float midCover = nearCover < 1.0f ? coverage(midRidge) : 0.0f;
        const float farCover = nearCover < 1.0f && midCover < 1.0f ? coverage(farRidge) : 0.0f;

        const glm::vec3 ground = elevation < 0.0f ? Ground(d) : glm::vec3(0.0f);
        glm::vec3 c = ground;
        if (farCover < 1.0f && midCover < 1.0f && nearCover < 1.0f) c = Sky(d, elevation, azimuth);
        const glm::vec3 haze = HorizonColour(azimuth);

        // Far range: grey rock with snow on the upper slopes, deep in haze.
        if (farCover > 0.0f) {
            const float depth = farRidge - elevation;
            const Relief rock = RockRelief(u, elevation, 30.0f, 5, 1103U);
            const glm::vec3 n = FaceNormal(azimuth, rock.Gradient * 0.035f, farSlope * std::exp(-depth / 0.05f), 0.5f);
            const float light = Sunlight(n);
            const glm::vec3 rockColour = Mix(Rgb(84, 84, 92), Rgb(120, 112, 104), rock.Height) * light;
            const float snowLine = 0.15f + 0.05f * Fbm1(u * 32.0f, 3, 1104U, 32);
            const float snow = SmoothStep(snowLine - 0.012f, snowLine + 0.012f,
                                          elevation + 0.04f * (rock.Height - 0.5f) + 0.04f * (n.y - 0.5f));
            glm::vec3 m = Mix(rockColour, Rgb(240, 244, 252) * (0.25f + 0.85f * light), snow);
            m = Mix(m, haze, 0.35f + 0.35f * SmoothStep(0.12f, 0.0f, elevation));
            c = Mix(c, m, farCover);
        }

        // Middle range: darker forested slopes.
        if (midCover > 0.0f) {
            const float depth = midRidge - elevation;
            const Relief rock = RockRelief(u, elevation, 60.0f, 4, 1203U);
            const glm::vec3 n = FaceNormal(azimuth, rock.Gradient * 0.02f, midSlope * std::exp(-depth / 0.03f), 0.6f);
            const float light = Sunlight(n);
            glm::vec3 m = Mix(Rgb(40, 62, 52), Rgb(72, 84, 62), rock.Height) * light;
            m = Mix(m, haze, 0.22f + 0.3f * SmoothStep(0.08f, 0.0f, elevation));
            c = Mix(c, m, midCover);
        }

        // Near hills: dark green woods that run down into the valley floor.
        if (nearCover > 0.0f) {
            const float depth = nearRidge - elevation;
            const Relief trees = RockRelief(u, elevation, 160.0f, 4, 1303U);
            const glm::vec3 n =
                FaceNormal(azimuth, trees.Gradient * 0.008f, nearSlope * std::exp(-depth / 0.02f), 0.7f);
            const float light = Sunlight(n);
            glm::vec3 m = Mix(Rgb(30, 50, 26), Rgb(56, 80, 36), trees.Height) * light;
            m = Mix(m, haze, 0.1f);
            if (elevation < 0.0f) m = Mix(m, ground, SmoothStep(0.0f, -0.1f, elevation));
            c = Mix(c, m, nearCover);
        }
        return c;
    }

private:
    RidgeLayer Far_, Mid_, Near_;

    // Normal of a mountain side seen at `azimuth`: a face leaning back by
    // `lean` (0 vertical, 1 flat), tilted by the relief gradient (per radian of
    // azimuth and elevation) and by the slope of the skyline above it.
    static glm::vec3 FaceNormal(float azimuth, glm::vec2 gradient, float skylineSlope, float lean) {
        const glm::vec3 toward(-std::cos(azimuth), 0.0f, -std::sin(azimuth));
        const glm::vec3 along(-std::sin(azimuth), 0.0f, std::cos(azimuth));  // increasing azimuth
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        const glm::vec3 base = glm::normalize(toward * (1.0f - lean) + up * lean);
        return glm::normalize(base - along * (gradient.x + 1.5f * skylineSlope) - up * gradient.y * 0.5f);
    }

    // Ambient sky fill (stronger on faces open to the sky) plus direct sun.
    static float Sunlight(glm::vec3 n) {
        const float diffuse = std::max(glm::dot(n, SunDir), 0.0f);
        return 0.35f + 0.2f * n.y + 0.75f * diffuse;
    }

    static glm::vec3 HorizonColour(float azimuth) {
        const float towardSun = 0.5f + 0.5f * std::cos(azimuth - SunAzimuth);
        return Mix(Rgb(178, 198, 222), Rgb(228, 214, 196), towardSun * towardSun);
    }

    glm::vec3 Sky(glm::vec3 d, float elevation, float azimuth) const {
        const float h = std::pow(std::clamp(elevation / (0.5f * Pi), 0.0f, 1.0f), 0.55f);
        glm::vec3 c = Ramp({{0.0f, HorizonColour(azimuth)}, {0.35f, Rgb(120, 166, 220)}, {1.0f, Rgb(36, 82, 166)}}, h);

        // Clouds on a flat layer overhead, thinning out towards the horizon.
        const glm::vec2 q = glm::vec2(d.x, d.z) / (d.y + 0.12f);
        const float n = Fbm2(q * 1.6f + glm::vec2(7.3f, 2.1f), 6, 1401U);
        const float cover = SmoothStep(0.52f, 0.78f, n) * SmoothStep(0.02f, 0.25f, d.y);
        const float cosSun = glm::dot(d, SunDir);
        const float thickness = SmoothStep(0.5f, 0.95f, n);
        glm::vec3 cloud = Mix(Rgb(250, 250, 252), Rgb(160, 170, 188), thickness * 0.8f);
        cloud += Rgb(255, 220, 170) * 0.35f * std::pow(std::max(cosSun, 0.0f), 12.0f);
        c = Mix(c, cloud, cover * 0.9f);

        // Sun: wide warm glow, tight halo and the disc itself.
        const float s = std::max(cosSun, 0.0f);
        c += Rgb(255, 200, 140) * 0.22f * std::pow(s, 6.0f);
        c += Rgb(255, 240, 210) * 0.5f * std::pow(s, 180.0f);
        c = Mix(c, Rgb(255, 253, 240), SmoothStep(0.99955f, 0.99975f, cosSun));
        return c;
    }

    static glm::vec3 Ground(glm::vec3 d) {
        // Valley floor seen from above: meadows, fields and woods on a ground plane
        // one unit below, fading into haze towards the horizon.
        const float down = std::max(-d.y, 1e-3f);
        const glm::vec2 g = glm::vec2(d.x, d.z) / down;
        const float distance = glm::length(g);
        const float fade = 1.0f - std::exp(-distance * 0.15f);
        if (fade > 0.995f) return Rgb(150, 170, 180);
        const float fields = Fbm2(g * 5.0f, 4, 1501U);
        const float woods = SmoothStep(0.55f, 0.62f, Fbm2(g * 3.0f + glm::vec2(9.0f, 4.0f), 4, 1502U));
        const float detail = Fbm2(g * 40.0f, 2, 1503U);
        glm::vec3 c = Ramp({{0.3f, Rgb(70, 96, 44)}, {0.5f, Rgb(98, 118, 58)}, {0.7f, Rgb(126, 112, 74)}}, fields);
        c = Mix(c, Rgb(34, 54, 30), woods);
        c *= 0.8f + 0.4f * detail;
        return Mix(c, Rgb(150, 170, 180), fade);
    }
};

}  // namespace

bool GenerateSky(const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / "Textures" / "Cubemaps" / "MountainOutpost";
    std::filesystem::create_directories(folder);
    const MountainSky sky;

    std::vector<Image> images(FaceFiles.size(), Image(FaceSize, FaceSize, 3));
    auto renderFace = [&](int face) {
        Image& img = images[face];
        for (int y = 0; y < FaceSize; ++y) {
            for (int x = 0; x < FaceSize; ++x) {
                const float s = (x + 0.5f) / FaceSize;
                const float t = (y + 0.5f) / FaceSize;
                // Ridge edges are smoothed over about one texel's angle.
                img.Set(x, y, sky.Colour(FaceDirection(face, s, t), TexelAngle));
            }
        }
    };
    // Faces are independent; two workers match the build machines.
    std::thread worker([&] {
        for (int f = 1; f < 6; f += 2) renderFace(f);
    });
    for (int f = 0; f < 6; f += 2) renderFace(f);
    worker.join();

    bool ok = true;
    for (size_t f = 0; f < FaceFiles.size(); ++f) ok = WriteJpg(folder / FaceFiles[f], images[f], 90) && ok;
    return ok;
}

}  // namespace assetgen
