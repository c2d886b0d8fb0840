#include "scenes/SceneA03S01.h"

#include <glm/gtc/matrix_transform.hpp>

#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/StateGuards.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainShading.h"

namespace {

struct OrthoVolume {
    float Left, Right, Bottom, Top, Near, Far;
};

// The light's eye stands 2000 units from the origin along (1, 1, 0) and looks
// at the origin with +y up, so in its view space x = -world z,
// y = (world y - world x) / sqrt 2 and depth = 2000 - (world x + world y) / sqrt 2.
// The terrain spans world x -355.5 to 155.5 and z -255.5 to 255.5 and, for
// any height file (samples 0 to 255, x 5 - 500, lowered by 200), y -700 to 575;
// the gun turns within 40 units of (50, 20, 50). That box needs view x within
// +-255.5, view y from -605 to 658 and depths 1484 to 2747. The projection
// first turns the view a quarter turn about its axis (x' = -y, y' = x) so the
// long side of the box lies along the map's 1920 texels (0.66 units a texel
// each way instead of 0.27 by 1.18); the volume below is in that turned frame
// and adds a few units all round so nothing the light sees is clipped.
constexpr OrthoVolume LightVolume{-665.0f, 610.0f, -260.0f, 260.0f, 1480.0f, 2750.0f};

// Depth-pass slope-scaled offset: pushes each depth back by this many times
// its slope across a texel, plus a few depth steps, so lit surfaces do not
// shadow themselves (acne) while shadows stay attached to their casters.
constexpr float DepthSlopeBias = 2.0f;
constexpr float DepthUnitsBias = 4.0f;

// Start pose: above the ground in front of the gun, looking down on the gun
// (upper right) and on the ground it shadows (left of centre). The light comes
// down at 45 degrees from +x, so the shadow falls as far towards -x as the gun
// floats above the ground: about 200 units on the generated terrain. From the
// camera's default start at (0, 0, 100), looking along -z, that shadow lies
// below the view.
struct Pose {
    glm::vec3 Eye, Target;
};
constexpr Pose StartPose{{-50.0f, 140.0f, 150.0f}, {-30.0f, -85.0f, 35.0f}};

}  // namespace

glm::mat4 SceneA03S01::LightProjection() {
    const glm::mat4 quarterTurn = glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::ortho(LightVolume.Left, LightVolume.Right, LightVolume.Bottom, LightVolume.Top, LightVolume.Near,
                      LightVolume.Far) *
           quarterTurn;
}

void SceneA03S01::Init() {
    Scene::Init();
    SkyDrawnLast = true;  // every object is opaque
    MainCamera->Transform->Position = StartPose.Eye;
    MainCamera->Front = glm::normalize(StartPose.Target - StartPose.Eye);

    auto skyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    TerrainShader = CreateTerrainShader();
    ShadowShader = std::make_shared<Shader>("Resources/Shaders/ShadowMap.vs", "Resources/Shaders/ShadowMap.fs");

    Sky = CreateMountainSkybox(skyboxShader);
    CreateTitle("Demo 3, Scene 1: Shadow Mapping");
    Shadows = std::make_shared<ShadowMap>();

    Gun = CreateGun(RimShader, glm::vec3(50.0f, 20.0f, 50.0f));

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    if (Terrain->Load(PerlinTerrainInfo(TerrainFile))) {
        Terrain->Transform->Position = glm::vec3(-100.0f, -200.0f, 0.0f);
        LiftCamerasClearOf(*Terrain, {MainCamera});
        Lights->AddShader(RimShader);
        Lights->AddShader(TerrainShader);
        ShadeTerrainDeferred(Terrain);
    }
}

void SceneA03S01::Update() {
    Scene::Update();
    const float dt = SceneRenderer->DeltaTime;
    FollowCamera(*Sky);
    Gun->Transform->RotationAngle = WrappedAngle(Gun->Transform->RotationAngle, dt * 60.0f * DegToRad);
    LightSpaceMatrix = LightProjection() * Lights->GetLightView(Lights->DirLight.Direction);
    Lights->UpdateShaders();
}

void SceneA03S01::Render() {
    Pass("shadow depth");
    // Depth pass: what the light sees. The sky surrounds everything and casts no shadow.
    Shadows->Bind();
    Shadows->Clear();
    ShadowShader->Use();
    {
        const PolygonOffset bias(DepthSlopeBias, DepthUnitsBias);
        for (const auto& object : Objects)
            if (object != Sky) object->RenderShadow(*ShadowShader, LightSpaceMatrix);
    }
    GlState::UseProgram(0);
    Shadows->Unbind();

    Pass("lit pass");
    // Lit pass: the lit shaders compare each fragment's light-space depth with the map.
    std::vector<std::shared_ptr<Shader>> litShaders = {RimShader, TerrainShader};
    if (TerrainShading) litShaders.push_back(TerrainShading->ShadingShader);
    for (const auto& shader : litShaders) {
        shader->Use();
        shader->SetInt("ShadowsEnabled", 1);
        shader->SetInt("ShadowMap", static_cast<int>(ShadowMapUnit));
        shader->SetMat4("LightSpaceMatrix", LightSpaceMatrix);
    }
    GlState::UseProgram(0);
    Shadows->TargetTexture->Bind(ShadowMapUnit);
    RenderObjects(MainCamera);
    // Release the shadow map's unit (Unbind acts on the active unit) and go back to unit 0.
    GlState::ActiveTexture(ShadowMapUnit);
    Shadows->TargetTexture->Unbind();
    GlState::ActiveTexture(0);

    RenderLabels();
}
