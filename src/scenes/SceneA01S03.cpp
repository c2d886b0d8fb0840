#include "scenes/SceneA01S03.h"

#include <ctime>
#include <optional>

#include "core/Random.h"
#include "gpu/Shader.h"
#include "mesh/Skybox.h"
#include "terrain/FileManager.h"
#include "terrain/HeightMap.h"
#include "terrain/PerlinNoise.h"

std::int32_t ClockSeed() {
    // Keeps the low 32 bits (modular conversion), so the seed is negative after 2038.
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
}

std::string SeedName(std::int32_t seed) { return std::to_string(seed); }

void SceneA01S03::Init() {
    Scene::Init();
    TerrainShader = CreateTerrainShader();
    SkyboxShader = CreateSkyboxShader();
    GradientShader = std::make_shared<Shader>("Resources/Shaders/Default.vs", "Resources/Shaders/GradientColoring.fs");
    Files = std::make_shared<FileManager>();
    Sky = CreateMountainSkybox(SkyboxShader);

    FirstSeed = SeedSource ? SeedSource() : ClockSeed();
    Seed = FirstSeed;
    WriteMap();

    Quad = CreateObject<Rectangle>(MainCamera, GradientShader);
    Quad->AddTexture("Resources/Textures/Generated/" + SeedName(Seed) + ".jpg", 0);
    Quad->Transform->Scale = glm::vec3(50.0f);

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    if (Terrain->Load(PerlinTerrainInfo("Resources/Textures/Generated/PerlinMap.raw"))) {
        Terrain->Transform->Position = glm::vec3(0.0f, -500.0f, 0.0f);
        CreateTitle("Scene 3");
        Lights->AddShader(TerrainShader);
    }
    // The clock is not re-stamped: the first DeltaTime includes generation and writing.
}

void SceneA01S03::WriteMap() {
    PerlinNoise noise{Seed};
    noise.OctaveCount = Octaves;
    noise.Frequency = Frequency;
    const std::vector<unsigned char> map = noise.Generate();
    Files->WriteJpg(SeedName(Seed), map);
    Files->WriteRaw("PerlinMap", map);
}

void SceneA01S03::Regenerate() {
    // Unsigned addition wraps where the signed one would overflow.
    Seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(FirstSeed) + static_cast<std::uint32_t>(SeedOffset));
    // The old image is released first: the texture cache would hand back
    // its copy if the new file has the same name.
    Quad->Textures.clear();
    WriteMap();
    Quad->AddTexture("Resources/Textures/Generated/" + SeedName(Seed) + ".jpg", 0);
    Terrain->Load(PerlinTerrainInfo("Resources/Textures/Generated/PerlinMap.raw"));
}

void SceneA01S03::Settings(SceneSettings& settings) {
    settings.Slider("Seed offset", SeedOffset, -MaxSeedOffset, MaxSeedOffset)
        .Rebuilt()
        .Tip("Added to the clock seed the visit started with; 0 is that map, any other value another one");
    settings.Slider("Octaves", Octaves, 1, PerlinNoise::MaxOctaves)
        .Rebuilt()
        .Tip("Layers of noise summed, each finer and half as strong: more gives rougher ground");
    settings.Slider("Frequency", Frequency, 0.001f, PerlinNoise::MaxFrequency, "%.4f")
        .Rebuilt()
        .Tip("Lattice cells per pixel of the coarsest layer: higher gives smaller, closer hills");
    settings
        .Button("Generate",
                [this] {
                    // A new seed from the program's random sequence (30 bits), never the current one.
                    int offset = (RandomInt() * 32768 + RandomInt()) % MaxSeedOffset;
                    if (offset == SeedOffset) offset = (offset + 1) % MaxSeedOffset;
                    SeedOffset = offset;
                })
        .Tip("A new random seed: writes the RAW and JPEG files again and shows the new map");
}

void SceneA01S03::Update() {
    Scene::Update();
    // Each Changed is called, so each records its value; one new map however many changed.
    SceneSettings& settings = Controls();
    const bool seed = settings.Changed(SeedOffset);
    const bool octaves = settings.Changed(Octaves);
    const bool frequency = settings.Changed(Frequency);
    if (seed || octaves || frequency) Regenerate();
    FollowCamera(*Sky);
    Lights->UpdateShaders();
}

void SceneA01S03::Render() {
    RenderContents();
    Pass("noise image");
    // Half a turn about y shows the image from behind as well (back faces are
    // culled). The angle is kept within one turn so it never loses precision.
    float angle = Quad->Transform->RotationAngle + Pi;
    if (angle >= TwoPi) angle -= TwoPi;
    Quad->Transform->RotationAngle = angle;
    Quad->Render();
}

void SceneA01S03::Guide(SceneGuide& guide) const {
    guide.How(
        "Value noise makes natural-looking height from random numbers. A seed (the clock on every visit) fills "
        "a lattice with random values; each map sample blends the lattice values around it smoothly, and "
        "several octaves, each at twice the frequency and half the weight of the last, add finer detail. The "
        "scene writes the 512 x 512 result as \"PerlinMap.raw\" and as a JPEG under "
        "Resources/Textures/Generated, then shows it twice: the \"objects\" pass draws the map as terrain far "
        "below you (fly down with Q, or use a viewpoint), and the \"noise image\" pass draws the JPEG, "
        "gradient-coloured, on the turning quad in front of you.");
    guide.Try("Go to \"Above the terrain\", then set Octaves to 1: only smooth, round hills remain.");
    guide.Try("Raise Frequency: the hills get smaller and closer together, on the image and on the terrain.");
    guide.Try("Press Generate (or change Seed offset): new files are written and both views change at once.");
    guide.Try("Hold Q to fly down the 500 units to the terrain from the start view.");
    // The ground's height under the centre changes with every map.
    const std::optional<float> centre = Terrain ? Terrain->SurfaceHeight(0.0f, 0.0f) : std::nullopt;
    const float ground = centre.value_or(-400.0f);
    guide.View("Above the terrain", {0.0f, ground + 330.0f, 400.0f}, {0.0f, ground, 0.0f});
}
