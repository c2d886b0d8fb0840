#include "scenes/SceneA03S01.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "gpu/DepthInset.h"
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

// What the light must see from any direction: the terrain's box for any
// height file and the box the turning gun stays in (the two the volume above
// was fitted to), and the units a fitted volume adds all round.
struct Box {
    glm::vec3 Low, High;
};
const Box TerrainBox{{-355.5f, -700.0f, -255.5f}, {155.5f, 575.0f, 255.5f}};
const Box GunReach{{10.0f, -20.0f, 10.0f}, {90.0f, 60.0f, 90.0f}};
constexpr float FittedMargin = 5.0f;

// A quarter turn about the view axis: view x becomes -y', view y becomes x'.
glm::mat4 QuarterTurn() { return glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)); }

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
    return glm::ortho(LightVolume.Left, LightVolume.Right, LightVolume.Bottom, LightVolume.Top, LightVolume.Near,
                      LightVolume.Far) *
           QuarterTurn();
}

glm::mat4 SceneA03S01::LightProjection(const glm::mat4& lightView) {
    constexpr float endless = std::numeric_limits<float>::infinity();
    glm::vec3 low(endless), high(-endless);
    for (const Box& box : {TerrainBox, GunReach})
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 world((corner & 1) ? box.High.x : box.Low.x, (corner & 2) ? box.High.y : box.Low.y,
                                  (corner & 4) ? box.High.z : box.Low.z);
            const glm::vec3 view(lightView * glm::vec4(world, 1.0f));
            low = glm::min(low, view);
            high = glm::max(high, view);
        }
    low -= FittedMargin;
    high += FittedMargin;
    // The eye looks along -z: depth is -z.
    const float nearest = -high.z, farthest = -low.z;
    if (high.y - low.y > high.x - low.x)
        return glm::ortho(-high.y, -low.y, low.x, high.x, nearest, farthest) * QuarterTurn();
    return glm::ortho(low.x, high.x, low.y, high.y, nearest, farthest);
}

glm::vec3 SceneA03S01::LightDirection(float azimuth, float elevation) {
    const glm::vec3 towardsSun(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                               std::cos(elevation) * std::sin(azimuth));
    return -towardsSun;
}

void SceneA03S01::Settings(SceneSettings& settings) {
    settings.Check("Shadows", ShadowsOn).Tip("The sun's shadows; off, the sun lights every surface facing it");
    settings.Check("Show shadow map", ShowShadowMap)
        .Tip("The light's depth map in the bottom right corner: near black, far and empty white");
    settings.Check("PCF filtering", FilteredShadows)
        .Tip("Soft edges from a filtered 4 x 4 texel kernel; off, one texel: hard, stair-stepped edges");
    settings.Slider("Depth bias", SlopeBias, 0.0f, 10.0f, "%.2f")
        .Tip("Depth-pass offset per unit of slope: too little gives acne, too much lifts shadows off");
    settings.Slider("Normal offset", NormalOffset, 0.0f, 10.0f, "%.2f")
        .Tip("World units each shadow look-up moves off a surface the light grazes");
    settings.Angle("Light azimuth", LightAzimuth, -Pi, Pi)
        .Tip("Where around the sky the sun stands: 0 towards +x, 90 towards +z");
    settings.Angle("Light elevation", LightElevation, 10.0f * DegToRad, 85.0f * DegToRad)
        .Tip("How high the sun stands: low suns cast long shadows");
    settings.Slider("Shadow map size", ShadowMapSize, 512, 4096)
        .Rebuilt()
        .Tip("Texels across the light's depth map (9 down for every 16): fewer give blockier shadows");
    settings.Check("Light view", LightView)
        .Tip(
            "The scene drawn from the light through the shadow map's volume, lit as usual: what the map "
            "can hold. The volume must enclose the terrain and the gun, or their shadows are cut off");
    if (Terrain) TerrainDetailSetting(settings, *Terrain);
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
    Shadows = std::make_shared<ShadowMap>(DesignedShadowMapWidth, DesignedShadowMapHeight);
    DesignedLightDirection = Lights->DirLight.Direction;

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
    if (Controls().Changed(ShadowMapSize))
        Shadows = std::make_shared<ShadowMap>(ShadowMapSize, ShadowMapHeightFor(ShadowMapSize));
    if (ShowShadowMap && !Inset) Inset = std::make_shared<DepthInset>();

    AimSun();
    Lights->UpdateShaders();
}

void SceneA03S01::PrepareFirstFrame() {
    Scene::PrepareFirstFrame();
    // The first frame after a switch is drawn before the scene's first
    // Update: without this its shadow pass would see through the identity.
    AimSun();
    Lights->UpdateShaders();
}

void SceneA03S01::AimSun() {
    // The designed sun keeps its exact direction and volume, so the designed picture stays as it was.
    const bool designedSun = LightAzimuth == DesignedLightAzimuth && LightElevation == DesignedLightElevation;
    Lights->DirLight.Direction = designedSun ? DesignedLightDirection : LightDirection(LightAzimuth, LightElevation);
    const glm::mat4 lightView = Lights->GetLightView(Lights->DirLight.Direction);
    const glm::mat4 lightProjection = designedSun ? LightProjection() : LightProjection(lightView);
    LightSpaceMatrix = lightProjection * lightView;
    if (LightView) {
        if (!LightCamera) LightCamera = std::make_shared<Camera>();
        LightCamera->View = lightView;
        LightCamera->Projection = lightProjection;
        // The eye the lit shaders take the view direction and fog distance
        // from: back along the light, as far as the main camera stands from
        // the ground, so the fog is the usual fog.
        LightCamera->Transform->Position = -600.0f * glm::normalize(Lights->DirLight.Direction);
    }
}

void SceneA03S01::Render() {
    Pass("shadow depth");
    // Depth pass: what the light sees. The sky surrounds everything and casts no shadow.
    Shadows->Bind();
    Shadows->Clear();
    ShadowShader->Use();
    {
        const ViewportBox mapTexels(0, 0, Shadows->Width, Shadows->Height);
        const PolygonOffset bias(SlopeBias, DepthUnitsBias);
        for (const auto& object : Objects)
            if (object != Sky) object->RenderShadow(*ShadowShader, LightSpaceMatrix);
    }
    GlState::UseProgram(0);
    Shadows->Unbind();
    PassTarget("shadow map", *Shadows->TargetTexture);

    Pass("lit pass");
    // Lit pass: the lit shaders compare each fragment's light-space depth with the map.
    std::vector<std::shared_ptr<Shader>> litShaders = {RimShader, TerrainShader};
    if (TerrainShading) litShaders.push_back(TerrainShading->ShadingShader);
    for (const auto& shader : litShaders) {
        shader->Use();
        shader->SetInt("ShadowsEnabled", ShadowsOn ? 1 : 0);
        shader->SetInt("ShadowFiltered", FilteredShadows ? 1 : 0);
        shader->SetFloat("ShadowNormalOffset", NormalOffset);
        shader->SetInt("ShadowMap", static_cast<int>(ShadowMapUnit));
        shader->SetMat4("LightSpaceMatrix", LightSpaceMatrix);
    }
    GlState::UseProgram(0);
    Shadows->TargetTexture->Bind(ShadowMapUnit);
    if (LightView && LightCamera) {
        // The terrain forward: its deferred shading reads the main camera.
        const bool deferred = DeferredTerrain;
        DeferredTerrain = false;
        for (const auto& object : Objects)
            if (object != Sky) {
                object->SetCamera(LightCamera);
                DrawObject(*object);
            }
        DeferredTerrain = deferred;
    } else {
        RenderObjects(MainCamera);
    }
    // Release the shadow map's unit (Unbind acts on the active unit) and go back to unit 0.
    GlState::ActiveTexture(ShadowMapUnit);
    Shadows->TargetTexture->Unbind();
    GlState::ActiveTexture(0);

    if (ShowShadowMap && Inset) {
        Pass("shadow map inset");
        const int height = InsetWidth * Shadows->Height / Shadows->Width;
        Inset->Draw(*Shadows->TargetTexture, 1920 - InsetMargin - InsetWidth, InsetMargin, InsetWidth, height);
    }
    RenderLabels();
}

void SceneA03S01::Guide(SceneGuide& guide) const {
    guide.How(
        "Shadow mapping draws the world twice. The \"shadow depth\" pass renders the terrain and the gun as the "
        "sun sees them, through an orthographic volume around both, into a depth texture: the shadow map keeps, "
        "for every texel, the distance from the sun to the nearest surface. The \"lit pass\" then draws the scene "
        "from your camera. For each pixel the lit shaders move its world position into the sun's space and "
        "compare its depth with the map: a pixel farther from the sun than the map's value is behind something, "
        "so it gets only the sky's fill light. PCF filtering averages that test over 4 x 4 texels to soften the "
        "edge. Depth bias and normal offset push the test off the surface, so a surface does not shadow itself "
        "(shadow acne). \"labels\" draws the title last.");
    guide.Try(
        "Turn on Show shadow map: the inset at the bottom right is the sun's depth map (the \"shadow map "
        "inset\" pass), darker where nearer the sun, white where it sees nothing, and the gun a small dark "
        "shape in the middle.");
    guide.Try(
        "Go to the viewpoint \"Gun's shadow\" (the dark patch left of centre is the gun's), then turn PCF "
        "filtering off: every shadow's edge turns hard. Lower Shadow map size to 512 and the edges break "
        "into big stair steps.");
    guide.Try(
        "Set Depth bias and Normal offset to 0: stripes of shadow acne cover the sunlit slopes, where the "
        "ground shadows itself. Raise Depth bias again until they go.");
    guide.Try(
        "Drag Light azimuth: the gun's shadow swings round under it; lower Light elevation and it "
        "stretches.");
    guide.Try(
        "Turn Shadows off: the ground under the gun is lit like the rest, and it is hard to tell how high "
        "the gun floats.");
    // The shadow lies where the sun's ray through the gun meets the ground,
    // which depends on the height map the scene was entered with.
    if (const std::optional<glm::vec3> shadow = GunShadowPoint()) {
        const glm::vec3 gun = Gun->Transform->Position;
        guide.View("Gun's shadow", ClearOfTerrain(*shadow + glm::vec3(-30.0f, 110.0f, 110.0f)), *shadow);
        const glm::vec3 between = 0.5f * (gun + *shadow);
        guide.View("Gun and its shadow", ClearOfTerrain(between + glm::vec3(-40.0f, 30.0f, 330.0f)), between);
    }
    guide.View("Over the terrain", {-420.0f, 420.0f, 420.0f}, {-80.0f, -150.0f, 0.0f});
}

std::optional<glm::vec3> SceneA03S01::GunShadowPoint() const {
    if (!Terrain || !Gun) return std::nullopt;
    const glm::vec3 step = glm::normalize(Lights->DirLight.Direction);
    glm::vec3 point = Gun->Transform->Position;
    // One unit at a time: the terrain's samples are one unit apart.
    for (int i = 0; i < 3000; ++i, point += step) {
        const std::optional<float> ground = Terrain->SurfaceHeight(point.x, point.z);
        if (ground && point.y <= *ground) return glm::vec3(point.x, *ground, point.z);
    }
    return std::nullopt;
}

glm::vec3 SceneA03S01::ClearOfTerrain(glm::vec3 eye) const {
    const std::optional<float> ground = Terrain->SurfaceHeight(eye.x, eye.z);
    if (ground && eye.y < *ground + 4.0f * CameraTerrainClearance) eye.y = *ground + 4.0f * CameraTerrainClearance;
    return eye;
}
