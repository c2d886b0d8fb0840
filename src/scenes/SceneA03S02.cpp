#include "scenes/SceneA03S02.h"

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

void SceneA03S02::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    const float dt = SceneRenderer->DeltaTime;
    Fire->Update(dt);
    Snow->Update(dt);
}

void SceneA03S02::Render() {
    Pass("objects");
    RenderObjects();
    Pass("particle draw");
    Snow->Draw();
    Fire->Draw();
    RenderLabels();
}
