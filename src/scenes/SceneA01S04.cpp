#include "scenes/SceneA01S04.h"

#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"

void SceneA01S04::Init() {
    Scene::Init();
    SkyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    Texture3DShaderA = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");
    Texture3DShaderB = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");
    Texture3DShaderC = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");

    Sky = CreateMountainSkybox(SkyboxShader);
    Spheres = CreateSphereWall(RimShader);

    LitGun = CreateGun(RimShader, glm::vec3(-50.0f, 50.0f, -50.0f));

    const glm::vec3 base = LitGun->Transform->Position;
    auto make3DGun = [&](const std::shared_ptr<Shader>& shader, bool checker, float dx) {
        auto gun = CreateObject<Model_Tex3D>(MainCamera, shader, GunModelFolder, GunModelFile, checker);
        gun->Transform->Scale = glm::vec3(50.0f);
        gun->Transform->Position = glm::vec3(base.x + dx, base.y - 50.0f, base.z);
        return gun;
    };
    GunA = make3DGun(Texture3DShaderA, false, -100.0f);
    GunB = make3DGun(Texture3DShaderB, false, 0.0f);
    GunC = make3DGun(Texture3DShaderC, true, 100.0f);

    CreateTitle("Scene 4");
    Lights->AddShader(RimShader);
    RestampClock();
}

void SceneA01S04::Update() {
    Scene::Update();
    const float dt = SceneRenderer->DeltaTime;
    FollowCamera(*Sky);
    LitGun->Transform->RotationAngle += dt * 60.0f * DegToRad;
    Texture3DShaderB->Use();
    Texture3DShaderB->SetFloat("Scaler", SceneRenderer->CurrentTime / 10.0f);
    GlState::UseProgram(0);
    for (const auto& sphere : Spheres) sphere->Transform->RotationAngle += dt * 60.0f * DegToRad;
    Lights->UpdateShaders();
}

void SceneA01S04::Render() {
    Pass("objects");
    RimShader->Use();
    RimShader->SetInt("enableFog", 1);
    Sky->SetFog(true);
    RenderObjects();
    RimShader->Use();
    RimShader->SetInt("enableFog", 0);
    Sky->SetFog(false);
    RenderLabels();
}
