/*
 * Shows textured guns, a turning lit gun and a wall of turning spheres in fog. Init places the
 * models, and Update derives their angles and the stripe movement from the renderer's clock
 * instead of adding up frame steps. Render switches the fog on in the lit shader and the sky,
 * draws the objects, and switches it off again before the labels.
 */
#include "scenes/SceneA01S04.h"

#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"

void SceneA01S04::Init() {
    Scene::Init();
    SkyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    // The same two files make three separate programs, because uniforms belong to a program:
    // "Scaler" set on the second one moves only GunB's stripes.
    Texture3DShaderA = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");
    Texture3DShaderB = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");
    Texture3DShaderC = std::make_shared<Shader>("Resources/Shaders/NoLight.vs", "Resources/Shaders/Texture3D.fs");

    Sky = CreateMountainSkybox(SkyboxShader);
    Spheres = CreateSphereWall(RimShader);

    LitGun = CreateGun(RimShader, glm::vec3(-50.0f, 50.0f, -50.0f));

    // The three guns are placed relative to the lit gun, 50 units below it. From (-50, 50, -50)
    // they stand at x = -150, -50 and 50, with y = 0.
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
    // Comes last, so that the time spent loading is not counted in the first frame's step.
    RestampClock();
}

void SceneA01S04::Settings(SceneSettings& settings) {
    settings.Slider("Fog density", FogDensity, 0.0f, 0.02f, "%.4f")
        .Tip("How quickly the fog swallows the lit models with distance, and how thick the sky's haze is");
    settings.Color("Fog colour", FogColor).Tip("The colour distant models and the horizon fade to");
    settings.Slider("Stripe speed", StripeSpeed, -5.0f, 5.0f, "%.2f")
        .Tip("How fast the middle gun's 3D-texture stripes move (1: the designed speed, 0: still)");
}

void SceneA01S04::Update() {
    // Read ahead of Scene::Update, which moves the clock on, so the first frame already turns the
    // models by its own step.
    const float before = SceneRenderer->CurrentTime;
    Scene::Update();
    const float now = SceneRenderer->CurrentTime;
    if (!TurnClockStart) {
        TurnClockStart = before;
        // The gun's angle goes in first, so it has index 0 and sphere i has index i + 1; the lines
        // below rely on this order.
        TurnStartAngles.push_back(LitGun->Transform->RotationAngle);
        for (const auto& sphere : Spheres) TurnStartAngles.push_back(sphere->Transform->RotationAngle);
    }
    // Radians since the first frame at 60 degrees a second: 1.5 seconds give 90 degrees, about
    // 1.571.
    const float turned = (now - *TurnClockStart) * 60.0f * DegToRad;
    FollowCamera(*Sky);
    LitGun->Transform->RotationAngle = TurnStartAngles[0] + turned;
    Texture3DShaderB->Use();
    // At 20 seconds this is 2 at speed 1, 0 at speed 0 and -10 at speed -5.
    Texture3DShaderB->SetFloat("Scaler", now * StripeSpeed / 10.0f);
    GlState::UseProgram(0);
    for (size_t i = 0; i < Spheres.size(); ++i) Spheres[i]->Transform->RotationAngle = TurnStartAngles[i + 1] + turned;
    Lights->UpdateShaders();
}

void SceneA01S04::Render() {
    Pass("objects");
    RimShader->Use();
    RimShader->SetInt("enableFog", 1);
    RimShader->SetFloat("ModelFogDensity", FogDensity);
    RimShader->SetVec3("FogColor", FogColor);
    Sky->SetFog(true);
    SkyboxShader->Use();
    SkyboxShader->SetVec3("FogColor", FogColor);
    // The sky takes the density relative to the designed one: 0.0035 gives 1, 0 gives 0 and the
    // slider's top of 0.02 gives about 5.7.
    SkyboxShader->SetFloat("FogStrength", FogDensity / DesignedFogDensity);
    RenderObjects();
    RimShader->Use();
    // A program keeps its uniforms between draws, so the fog would otherwise stay on for whatever
    // uses this shader next.
    RimShader->SetInt("enableFog", 0);
    Sky->SetFog(false);
    RenderLabels();
}

void SceneA01S04::Guide(SceneGuide& guide) const {
    guide.How(
        "A 3D texture is a block of texels indexed by three coordinates, so a model can be coloured by where "
        "each point is in space rather than by a 2D unwrapping: the three front guns take stripes, moving "
        "stripes and a checkerboard from 3D textures sampled at their positions. Fog blends every lit pixel "
        "towards the fog colour by its distance from the eye (exponential fog), and the sky fades to the same "
        "colour at the horizon, so far models melt into it. The \"objects\" pass draws the guns, the lit "
        "turning gun, the wall of spheres and the sky; \"labels\" the title.");
    guide.Try("Set Fog density to 0: the fog lifts and the far spheres show their full colours.");
    guide.Try("Raise Fog density to 0.01 and pick a warm Fog colour: far models sink into it first.");
    guide.Try(
        "Set Stripe speed to 5, then to -5: the moving stripes run along the striped gun one way, then "
        "the other.");
    guide.View("Into the fog", {0.0f, 60.0f, 420.0f}, {0.0f, 0.0f, -100.0f});
    guide.View("The 3D-textured guns", {-50.0f, 10.0f, 90.0f}, {-50.0f, 0.0f, -50.0f});
}
