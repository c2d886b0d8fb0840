#include "scenes/SceneA03S02.h"

#include <cmath>

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"

void SceneA03S02::Init() {
    Scene::Init();
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateTitle("Demo 3, Scene 2: CPU Particles");
    ParticleShader = std::make_shared<Shader>(
        ShaderCombo::VertexGeometryFragment,
        std::vector<std::string>{"Resources/Shaders/Particle.vs", "Resources/Shaders/Particle.gs",
                                 "Resources/Shaders/Particle.fs"});

    auto fireTexture = std::make_shared<Texture2D>("Resources/Textures/fire.png", 0);
    Fire = std::make_shared<PSBonfire>(MainCamera, ParticleShader, glm::vec3(0.0f, 0.0f, 0.0f));
    Fire->ParticleTexture = fireTexture;
    Fire->Build();

    auto snowTexture = std::make_shared<Texture2D>("Resources/Textures/snowflake.png", 0);
    Snow = std::make_shared<PSSnowfall>(MainCamera, ParticleShader, glm::vec3(50.0f, 10.0f, 0.0f));
    Snow->ParticleTexture = snowTexture;
    Snow->CullingOff = true;
    Snow->Build();
}

void SceneA03S02::Settings(SceneSettings& settings) {
    settings.Check("Pause", Paused).Tip("Freezes both systems; the camera still moves");
    settings.Check("Fire", ShowFire).Tip("The fire fountain: simulated and drawn only while on");
    settings.Check("Snow", ShowSnow).Tip("The snowfall: simulated and drawn only while on");
    settings.Slider("Gravity", Gravity, -2.0f, 10.0f, "%.2fx")
        .Tip("Scales each system's pull: the fire rises less and the snow falls faster as it grows");
    settings.Slider("Emission rate", EmissionRate, 0.1f, 4.0f, "%.2fx")
        .Tip("Particles emitted per second (fire 6,400, snow 780 as designed): each pool grows or shrinks")
        .Rebuilt();
    settings.Button("Restart", [this] { Restart(); })
        .Tip("Every particle new: the fire bursts, the snow falls as a sheet");
}

unsigned SceneA03S02::PoolSize() const {
    return static_cast<unsigned>(std::lround(static_cast<float>(ParticleSystem::DesignedParticleCount) * EmissionRate));
}

void SceneA03S02::Restart() {
    Controls().Changed(EmissionRate);  // the pools are made at its size here
    Fire->Restart(PoolSize());
    Snow->Restart(PoolSize());
}

void SceneA03S02::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    if (Controls().Changed(EmissionRate)) {
        Fire->Resize(PoolSize());
        Snow->Resize(PoolSize());
    }
    Fire->Gravity = Gravity;
    Snow->Gravity = Gravity;
    if (Paused) return;
    const float dt = SceneRenderer->DeltaTime;
    if (ShowFire) Fire->Update(dt);
    if (ShowSnow) Snow->Update(dt);
}

void SceneA03S02::Render() {
    Pass("objects");
    RenderObjects();
    Pass("particle draw");
    if (ShowSnow) Snow->Draw();
    if (ShowFire) Fire->Draw();
    RenderLabels();
}
