#include "scenes/SceneA01S01.h"

#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/StateGuards.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"

void SceneA01S01::Init() {
    Scene::Init();
    SkyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    OutlineShader = std::make_shared<Shader>("Resources/Shaders/StencilOutline.vs", "Resources/Shaders/PlainRed.fs");

    Gun = MakeGun(RimShader, glm::vec3(-50.0f, 50.0f, -50.0f));

    Sky = CreateMountainSkybox(SkyboxShader);
    CreateTitle("Scene 1");
    Lights->AddShader(RimShader);
    RestampClock();
}

void SceneA01S01::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    Gun->Transform->RotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    Gun->Transform->RotationAngle = SceneRenderer->CurrentTime * DegToRad * 60.0f;
    Lights->UpdateShaders();
}

void SceneA01S01::Render() {
    Pass("stencil outline");
    {
        // The 3D content keeps 100 rows free at the bottom and the top; the title does not.
        const ScissorBox band(0, 100, 1920, 880);
        {
            // The gun marks its visible pixels with 1 ...
            StencilTest stencil;
            stencil.Mark(1);
            Gun->Render();

            // ... and the enlarged red copy shows only outside them.
            stencil.PassOutside(1);
            OutlineShader->Use();
            OutlineShader->SetPVM(*Gun->Transform);
            OutlineShader->SetFloat("thickness", 0.03f);
            Gun->ObjectMesh->Draw();
            GlState::UseProgram(0);
            Gun->PostRender();
        }
        GlState::UseProgram(0);
        Pass("objects");
        RenderObjects();
    }
    RenderLabels();
}
