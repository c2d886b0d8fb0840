#include "scenes/SceneA03S01.h"

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/PerlinTerrain.h"
#include "terrain/HeightMap.h"

glm::mat4 SceneA03S01::LightProjection() { return glm::ortho(-100.0f, 100.0f, -100.0f, 100.0f, 0.1f, 100.0f); }

void SceneA03S01::Init() {
    Scene::Init();
    auto skyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    TerrainShader = std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
    ShadowShader = std::make_shared<Shader>("Resources/Shaders/ShadowMap.vs", "Resources/Shaders/ShadowMap.fs");

    Sky = CreateMountainSkybox(skyboxShader);
    CreateLabel("Demo 3, Scene 1: Shadow Mapping", {0, 48}, {-900.0f, -500.0f});
    Shadows = std::make_shared<ShadowMap>();

    Gun = CreateObject<Model>(MainCamera, RimShader, "Resources/Models/Flintlock/", "Gun.obj");
    Gun->Transform->Position = glm::vec3(50.0f, 20.0f, 50.0f);
    Gun->Transform->Scale = glm::vec3(50.0f);

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    if (Terrain->Load(PerlinTerrainInfo(TerrainFile))) {
        Terrain->Transform->Position = glm::vec3(-100.0f, -200.0f, 0.0f);
        Lights->AddShader(RimShader);
        Lights->AddShader(TerrainShader);
    }
}

void SceneA03S01::Update() {
    Scene::Update();
    const float dt = SceneRenderer->DeltaTime;
    FollowCamera(*Sky);
    Gun->Transform->RotationAngle = WrappedAngle(Gun->Transform->RotationAngle, dt * 60.0f * 0.017453292f);
    LightSpaceMatrix = LightProjection() * Lights->GetLightView(Lights->DirLight.Direction);
    Lights->UpdateShaders();
}

void SceneA03S01::Render() {
    Shadows->Bind();
    Shadows->Clear();
    ShadowShader->Use();
    for (const auto& object : Objects) object->RenderShadow(*ShadowShader, LightSpaceMatrix);
    glUseProgram(0);
    Shadows->Unbind();

    for (const auto& object : Objects) {
        object->SetCamera(MainCamera);
        object->Render();
    }
    for (const auto& label : Labels) label->Draw();
}
