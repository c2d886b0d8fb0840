#include "scenes/SceneA03S03.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem_GPU.h"

void SceneA03S03::Init() {
    Scene::Init();
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateTitle("Demo 3, Scene 3: GPU Particles");
    ComputeShader =
        std::make_shared<Shader>(ShaderCombo::Compute, std::vector<std::string>{"Resources/Shaders/Particle.cs"});
    RenderShader = std::make_shared<Shader>(
        ShaderCombo::VertexGeometryFragment,
        std::vector<std::string>{"Resources/Shaders/ParticleGPU.vs", "Resources/Shaders/Particle.gs",
                                 "Resources/Shaders/ParticleGPU.fs"});
    auto snowTexture = std::make_shared<Texture2D>("Resources/Textures/snowflake.png", 0);
    Particles = std::make_shared<ParticleSystem_GPU>(MainCamera, RenderShader, ComputeShader, glm::vec3(0.0f));
    Particles->ParticleTexture = snowTexture;
}

void SceneA03S03::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    Particles->SetTimeStep(SceneRenderer->DeltaTime);
}

void SceneA03S03::Render() {
    Pass("objects");
    RenderObjects();
    Pass("particle simulation");
    Particles->Simulate();
    Pass("particle draw");
    Particles->Draw();
    RenderLabels();
}
