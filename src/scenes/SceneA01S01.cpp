/*
 * Shows a turning gun with a rim light and a stencil outline in front of a skybox. Init makes the
 * shaders and objects, Update turns the gun and passes the rim and colour settings to the
 * programs, and Render draws the gun, its outline, the remaining objects and the labels in that
 * order. The settings are read again each frame, so a changed value shows without rebuilding
 * anything.
 */
#include "scenes/SceneA01S01.h"

#include <optional>

#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/StateGuards.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"

void SceneA01S01::Init() {
    Scene::Init();
    SkyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    OutlineShader =
        std::make_shared<Shader>("Resources/Shaders/StencilOutline.vs", "Resources/Shaders/StencilOutline.fs");

    Gun = MakeGun(RimShader, glm::vec3(-50.0f, 50.0f, -50.0f));

    Sky = CreateMountainSkybox(SkyboxShader);
    CreateTitle("Scene 1");
    // Registered so that Lights->UpdateShaders in Update reaches it; the outline program is left
    // out because its colour is flat.
    Lights->AddShader(RimShader);
    RestampClock();
}

void SceneA01S01::Settings(SceneSettings& settings) {
    settings.Slider("Rim strength", RimStrength, 0.0f, 3.0f, "%.2f")
        .Tip("Brightness of the bluish rim light along the gun's silhouette");
    settings.Slider("Rim power", RimPower, 0.5f, 16.0f, "%.1f")
        .Tip("How fast the rim fades from the silhouette inwards: higher is a thinner rim");
    settings.Slider("Outline width", OutlineWidth, 0.0f, 0.2f, "%.3f")
        .Tip("How far the outline's shell stands out from the gun, in model units");
    settings.Color("Outline colour", OutlineColor).Tip("Colour of the stencil outline");
    settings.Check("Scissor band", ScissorBand).Tip("Clip the 3D content to a band between the top and bottom margins");
    // The limit of 500 keeps the band open: 1080 - 2 x 500 leaves 80 rows, whereas more than 540
    // would give a negative height, which GL rejects.
    settings.Slider("Scissor margin", ScissorMargin, 0, 500)
        .Tip("Rows the scissor band keeps free at the top and the bottom of the window");
}

void SceneA01S01::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    Gun->Transform->RotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    // Taken from the clock and not summed per frame, so the frame rate does not affect the speed:
    // a CurrentTime of 1.5 gives 90 degrees and 6 a full turn.
    Gun->Transform->RotationAngle = SceneRenderer->CurrentTime * DegToRad * 60.0f;
    Lights->UpdateShaders();
    RimShader->Use();
    // By the formula in Guide, strength 2 where N.V is 0.5 adds 1.0 at power 1 but only 0.125 at
    // power 4.
    RimShader->SetFloat("RimStrength", RimStrength);
    RimShader->SetFloat("RimPower", RimPower);
    OutlineShader->Use();
    OutlineShader->SetVec3("OutlineColor", OutlineColor);
    GlState::UseProgram(0);
}

void SceneA01S01::Render() {
    Pass("stencil outline");
    {
        // The 3D content keeps BandMargin rows free at the bottom and the top; the title does not.
        std::optional<ScissorBox> band;
        // A margin of 100 gives a box starting at row 100 and 880 rows high. The optional holds a
        // box only while the setting is on, and its scope closes before the labels are drawn.
        if (ScissorBand) band.emplace(0, ScissorMargin, 1920, 1080 - 2 * ScissorMargin);
        {
            // The gun marks its visible pixels with 1 ...
            StencilTest stencil;
            // The marks have to be written before the enlarged copy is drawn, since that copy is
            // tested against them.
            stencil.Mark(1);
            Gun->Render();

            // ... and the enlarged red copy shows only outside them.
            stencil.PassOutside(1);
            OutlineShader->Use();
            // Uses the gun's own transform, so the shell turns with it.
            OutlineShader->SetPVM(*Gun->Transform);
            OutlineShader->SetFloat("thickness", OutlineWidth);
            // The mesh is drawn directly with the outline program in use, because the gun itself
            // was made with RimShader.
            Gun->ObjectMesh->Draw();
            GlState::UseProgram(0);
            Gun->PostRender();
        }
        GlState::UseProgram(0);
        Pass("objects");
        // Comes after the stencil guard's scope has closed, so the marks do not cut into the sky.
        RenderObjects();
    }
    RenderLabels();
}

void SceneA01S01::Guide(SceneGuide& guide) const {
    guide.How(
        "Two techniques on one turning gun. Rim light adds brightness where the surface turns away from the "
        "eye, so silhouettes glow: the rim shader adds Rim strength x (1 - N.V) to the power Rim power to its "
        "Blinn-Phong lighting. The \"stencil outline\" pass first draws the gun while writing 1 into the "
        "stencil buffer wherever it covers a pixel, then draws it again, pushed out along its normals by Outline "
        "width, in flat red, only where the stencil is not 1: what remains is a rim around the gun. A scissor "
        "box limits both, and the \"objects\" pass that draws the sky, to a band between the top and bottom "
        "margins; \"labels\" draws the title outside it.");
    guide.Try(
        "Raise Rim strength to 2 and Rim power to 1: the whole edge of the gun glows; a high power keeps "
        "the glow to a thin line.");
    guide.Try("Set Outline width to 0.1: the red rim grows thick; 0 removes it.");
    guide.Try("Change Outline colour: the outline is one flat colour from its own fragment shader.");
    guide.Try(
        "Turn Scissor band off: the sky and the gun fill the whole window; raise Scissor margin and the "
        "band narrows.");
    // The second point equals the gun's position in Init, so moving the gun means changing it here
    // too.
    guide.View("Close to the outline", {-20.0f, 60.0f, 40.0f}, {-50.0f, 50.0f, -50.0f});
}
