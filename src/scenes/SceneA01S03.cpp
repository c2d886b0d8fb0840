#include "scenes/SceneA01S03.h"

#include <ctime>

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

    Seed = SeedSource ? SeedSource() : ClockSeed();
    const std::vector<unsigned char> map = PerlinNoise{Seed}.Generate();
    Files->WriteJpg(SeedName(Seed), map);
    Files->WriteRaw("PerlinMap", map);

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

void SceneA01S03::Update() {
    Scene::Update();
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
