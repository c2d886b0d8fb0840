#include "scenes/SceneA01S01.h"

#include <GL/glew.h>

#include "gpu/Shader.h"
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
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 100, 1920, 880);

    // The gun marks its visible pixels with 1 ...
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilMask(0xFF);
    Gun->Render();

    // ... and the enlarged red copy shows only outside them.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilMask(0x00);
    OutlineShader->Use();
    OutlineShader->SetPVM(*Gun->Transform);
    OutlineShader->SetFloat("thickness", 0.03f);
    Gun->ObjectMesh->Draw();
    glUseProgram(0);
    Gun->PostRender();

    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilMask(0xFF);  // so the frame's stencil clear works again
    glUseProgram(0);

    Pass("objects");
    RenderObjects();
    glDisable(GL_SCISSOR_TEST);
    RenderLabels();
}
