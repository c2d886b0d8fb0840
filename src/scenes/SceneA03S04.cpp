#include "scenes/SceneA03S04.h"

#include <GL/glew.h>

#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/PerlinTerrain.h"
#include "terrain/HeightMap.h"

void SceneA03S04::Init() {
    Scene::Init();
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateLabel("Demo 3, Scene 4: Deferred Rendering", {0, 48}, {-900.0f, -500.0f});
    GBuffer = std::make_shared<GeometryBuffer>(1920, 1080);
    DeferredShader = std::make_shared<Shader>(
        ShaderCombo::VertexFragment,
        std::vector<std::string>{"Resources/Shaders/Deferred.vs", "Resources/Shaders/Deferred.fs"});
    RimShader = CreateBlinnPhongRimShader();

    for (int x = 0; x <= 300; x += 100)
        for (int z = 0; z <= 300; z += 100) {
            auto gun = CreateObject<Model>(MainCamera, RimShader, "Resources/Models/Flintlock/", "Gun.obj");
            gun->Transform->Position = glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z));
            gun->Transform->Scale = glm::vec3(50.0f);
        }

    auto terrainShader = std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
    Terrain = CreateObject<HeightMap>(MainCamera, terrainShader);
    if (Terrain->Load(PerlinTerrainInfo(TerrainFile))) {
        Terrain->Transform->Position = glm::vec3(100.0f, -200.0f, 100.0f);
        LiftCamerasClearOf(*Terrain, {MainCamera});
        Lights->AddPointLight(glm::vec3(100.0f, 100.0f, 100.0f), glm::vec3(0.0f, 0.0f, 1.0f), 0.1f, 1.0f);
        Lights->AddShader(RimShader);
        Lights->AddShader(terrainShader);
    }
}

void SceneA03S04::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    Lights->UpdateShaders();
}

void SceneA03S04::Render() {
    DeferredShader->Use();
    GBuffer->Bind();
    GBuffer->Clear();
    for (const auto& object : Objects) object->RenderWith(*DeferredShader);
    GBuffer->Unbind();
    glUseProgram(0);

    for (const auto& object : Objects) object->Render();
    for (const auto& label : Labels) label->Draw();
}
