/*
 * Draws one set of objects into a G-buffer each frame, then fills the window with the forward
 * picture, a view of the stored targets, or full-screen lighting computed from them. Init makes
 * the G-buffer before the quad that samples it, then adds the objects and lights. Update copies
 * the settings into the uniforms, the point light and the marker, and picks the quad's shader;
 * Render then fills the G-buffer and branches on the same ViewIndex. Tab and the View setting both
 * change that index, so the two stay in step.
 */
#include "scenes/SceneA03S04.h"

#include <algorithm>

#include "gpu/FilledPolygons.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/RenderedObject.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"

namespace {

// World height above which nothing of the scene stands: the guns' tops are below it.
constexpr float SceneTop = 50.0f;

// Share of the position box's size added on every side.
constexpr float PositionBoxMargin = 0.05f;

// Each axis of the point light's position stays within this of the origin,
// over the guns and the ground around them.
constexpr float LightReach = 600.0f;
// Farthest the depth view's black may be put: past the terrain's far edge.
constexpr float DepthViewFarMax = 3000.0f;

// Value of "View" in "GBufferView.fs" for the views that shader draws.
int GBufferViewMode(DeferredView view) { return static_cast<int>(view) - static_cast<int>(DeferredView::Position); }

}  // namespace

// The enum value is the index into the names, so the rows must keep DeferredView's order, and a
// new view needs a row here as well as a larger DeferredViewCount.
std::string DeferredViewName(DeferredView view) {
    const char* names[DeferredViewCount] = {
        "Forward (each object with its own shader)",
        "G-buffer world position (x red, y green, z blue; lines every 10 units)",
        "G-buffer normals (0.5 + 0.5 n: facing up is green)",
        "G-buffer albedo (base colour, unlit)",
        "G-buffer targets and depth",
        "Deferred lighting (one full-screen pass over the G-buffer)",
    };
    const int index = static_cast<int>(view);
    // The shown number counts from 1: Position has index 1 and reads "View 2/6".
    return "View " + std::to_string(index + 1) + "/" + std::to_string(DeferredViewCount) + ": " + names[index] +
           "   (Tab: next view)";
}

PositionBox TerrainPositionBox(const std::vector<float>& heights, const HeightMapInfo& info, const glm::vec3& position,
                               float top) {
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    // A row of N samples spans N - 1 cells: 101 columns spaced 10 apart reach 500 to either side
    // of the centre.
    const float halfWidth = 0.5f * static_cast<float>(info.Columns - 1) * info.CellSpacing;
    const float halfDepth = 0.5f * static_cast<float>(info.Rows - 1) * info.CellSpacing;
    PositionBox box;
    // With no heights both iterators equal end() and must not be dereferenced, so the ground then
    // counts as flat at position.y.
    box.Min = position + glm::vec3(-halfWidth, heights.empty() ? 0.0f : *low, -halfDepth);
    box.Max = position + glm::vec3(halfWidth, heights.empty() ? 0.0f : *high, halfDepth);
    // The top is a world height, so it is compared only after position has been added: a peak of
    // 120 on a terrain at y = -200 ends at -80 and is raised to 50 when top is 50.
    box.Max.y = std::max(box.Max.y, top);
    // A margin, so that the lowest ground and the box's edges keep some colour.
    const glm::vec3 margin = (box.Max - box.Min) * PositionBoxMargin;
    // The margin was taken from the box before either side moved, so both grow alike: a width of
    // 1000 gains 50 on each side and becomes 1100.
    box.Min -= margin;
    box.Max += margin;
    return box;
}

void SceneA03S04::Init() {
    Scene::Init();
    SkyDrawnLast = true;  // every object is opaque
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateTitle("Demo 3, Scene 4: Deferred Rendering");
    GBuffer = std::make_shared<GeometryBuffer>(1920, 1080);
    DeferredShader = std::make_shared<Shader>(
        ShaderCombo::VertexFragment,
        std::vector<std::string>{"Resources/Shaders/Deferred.vs", "Resources/Shaders/Deferred.fs"});
    // The terrain's ground textures (units 1-4) for its base colour.
    for (int unit = 1; unit <= 4; ++unit) DeferredShader->SetImageTexture(unit);
    RimShader = CreateBlinnPhongRimShader();
    // Needs the G-buffer's textures to exist already, and makes the LightingShader that is
    // registered with the lights further down.
    BuildViews();

    // All sixteen guns share one rim shader, so registering it once with the lights below covers
    // them all.
    for (int x = 0; x <= 300; x += 100)
        for (int z = 0; z <= 300; z += 100)
            CreateGun(RimShader, glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z)));

    auto terrainShader = CreateTerrainShader();
    Terrain = CreateObject<HeightMap>(MainCamera, terrainShader);
    const HeightMapInfo terrainInfo = PerlinTerrainInfo(TerrainFile);
    // If loading fails, PositionView keeps its default box. On success the terrain is placed
    // first, because the box is built from its world position.
    if (Terrain->Load(terrainInfo)) {
        Terrain->Transform->Position = glm::vec3(100.0f, -200.0f, 100.0f);
        LiftCamerasClearOf(*Terrain, {MainCamera});
        PositionView = TerrainPositionBox(static_cast<const SMHeightMap&>(*Terrain->ObjectMesh).Heights, terrainInfo,
                                          Terrain->Transform->Position, SceneTop);
        Lights->AddPointLight(PointLightPosition, PointLightColor, 0.1f, 1.0f);
        Lights->AddShader(RimShader);
        Lights->AddShader(terrainShader);
        // The full-screen pass is registered beside the forward shaders, so that it works from the
        // same lights as they do.
        Lights->AddShader(LightingShader);
    }
}

void SceneA03S04::BuildViews() {
    GBufferViewShader = std::make_shared<Shader>("Resources/Shaders/FullScreen.vs", "Resources/Shaders/GBufferView.fs");
    LightingShader =
        std::make_shared<Shader>("Resources/Shaders/FullScreen.vs", "Resources/Shaders/DeferredLighting.fs");
    GBufferViewShader->Use();
    // The near distance is set only here, while Update rewrites the far one from DepthViewFar
    // every frame.
    GBufferViewShader->SetFloat("DistanceMin", DepthViewRange.x);
    GBufferViewShader->SetFloat("DistanceMax", DepthViewRange.y);

    // Position, normal and albedo targets, then depth, on units 0-3.
    ViewQuad = std::make_shared<FullScreenQuad>(MainCamera, GBufferViewShader);
    // The order of these pushes fixes the texture units. Both full-screen shaders use the same
    // units, so ApplyView can swap the quad's shader without touching its textures.
    for (const auto& target : GBuffer->ColorTextures) ViewQuad->Textures.push_back(target);
    ViewQuad->Textures.push_back(GBuffer->DepthTexture);
    for (const auto& shader : {GBufferViewShader, LightingShader})
        for (size_t unit = 0; unit < ViewQuad->Textures.size(); ++unit) shader->SetImageTexture(static_cast<int>(unit));

    ViewIndex = static_cast<int>(DeferredView::Forward);
    // Starts empty, and ApplyView writes the view's name into it.
    ViewLabel = CreateLabel("", {0, 24}, {-900.0f, -532.0f});
    const char* captions[4] = {"World position", "Normal", "Albedo", "Depth (near light, far dark)"};
    // Neighbouring corners lie 960 apart across and 540 down, half of 1920 by 1080, so each
    // caption has the same place in its quadrant. They run left to right, top row first, like the
    // captions.
    const glm::vec2 corners[4] = {{-940.0f, 500.0f}, {20.0f, 500.0f}, {-940.0f, -40.0f}, {20.0f, -40.0f}};
    for (size_t i = 0; i < GridLabels.size(); ++i) GridLabels[i] = CreateLabel(captions[i], {0, 30}, corners[i]);

    LightMarkerShader = std::make_shared<Shader>("Resources/Shaders/3D_Normals.vs", "Resources/Shaders/LightMarker.fs");
    // Made directly and not through CreateObject, which keeps it out of the object walk that fills
    // the G-buffer.
    LightMarker = std::make_shared<Sphere>(MainCamera, LightMarkerShader, LightMarkerRadius, 12);
}

void SceneA03S04::Settings(SceneSettings& settings) {
    // The choices must stay in DeferredView's order, because CurrentView casts the chosen index
    // straight to that enum.
    settings
        .Choice("View", ViewIndex,
                {"Forward", "World position", "Normals", "Albedo", "Targets and depth", "Deferred lighting"})
        .Tip("What is drawn: the forward picture, one G-buffer target, all four, or lighting from them (Tab)");
    settings.Color("Point light colour", PointLightColor)
        .Tip("Colour of the point light on the guns and the ground, forward and deferred");
    settings.Position("Point light position", PointLightPosition, -LightReach, LightReach)
        .Tip("Where the point light stands; the guns' sides facing it light up");
    settings.Check("Show light position", ShowLight).Tip("A small sphere in the light's colour where the light is");
    settings.Slider("Depth view far distance", DepthViewFar, 100.0f, DepthViewFarMax, "%.0f")
        .Tip("Eye distance the depth quarter of the targets view shows black; nearer is lighter");
    if (Terrain) TerrainDetailSetting(settings, *Terrain);
}

void SceneA03S04::Update() {
    Scene::Update();
    FollowCameraByClock(*Sky);
    LightingShader->Use();
    LightingShader->SetVec3("CameraPos", MainCamera->Transform->Position);
    GBufferViewShader->Use();
    GBufferViewShader->SetMat4("Projection", MainCamera->Projection);
    GBufferViewShader->SetVec3("PositionMin", PositionView.Min);
    GBufferViewShader->SetVec3("PositionMax", PositionView.Max);
    GBufferViewShader->SetFloat("DistanceMax", DepthViewFar);
    // Called every frame because the View setting can change ViewIndex without going through
    // CycleView.
    ApplyView();
    if (const auto& light = Lights->PointLights[0]) {
        // The settings are the source of these values: anything written into the light elsewhere
        // is replaced on the next frame.
        light->Position = PointLightPosition;
        light->Color = PointLightColor;
    }
    LightMarker->Transform->Position = PointLightPosition;
    LightMarkerShader->Use();
    LightMarkerShader->SetVec3("Color", PointLightColor);
    // Comes last, after the light has its new position and colour, or the shaders would be given
    // the previous frame's values.
    Lights->UpdateShaders();
}

void SceneA03S04::Render() {
    Pass("G-buffer");
    // Filled in every view, Forward included, although the forward picture does not read it.
    RenderGeometryPass();
    GlState::UseProgram(0);
    PassTarget("position", *GBuffer->ColorTextures[0]);
    PassTarget("normal", *GBuffer->ColorTextures[1]);
    PassTarget("albedo", *GBuffer->ColorTextures[2]);
    PassTarget("depth", *GBuffer->DepthTexture);

    const DeferredView view = CurrentView();
    switch (view) {
        case DeferredView::Forward:
            Pass("forward");
            RenderObjects();
            break;
        case DeferredView::Lighting:
            // Only the sky is drawn forward; the lighting pass fills in every surface.
            Pass("deferred lighting");
            Sky->Render();
            RenderViewQuad();
            break;
        default:
            // Position, Normals, Albedo and Targets arrive here. They follow one another in the
            // enum, so GBufferViewMode maps them to 0 to 3: Albedo, value 3, gives 3 - 1 = 2.
            Pass("G-buffer view");
            GBufferViewShader->Use();
            GBufferViewShader->SetInt("View", GBufferViewMode(view));
            RenderViewQuad();
            break;
    }

    // The grid shows each target at half size, where the marker would stand in the wrong place.
    if (ShowLight && view != DeferredView::Targets) {
        Pass("light marker");
        LightMarker->Render();
    }

    Pass("labels");
    const bool grid = view == DeferredView::Targets;
    // Labels holds the four quadrant captions too, so outside the grid view each label is looked
    // up among them and skipped if found.
    for (const auto& label : Labels)
        if (grid || std::find(GridLabels.begin(), GridLabels.end(), label) == GridLabels.end()) label->Draw();
}

void SceneA03S04::RenderViewQuad() {
    // A pass over the whole window: filled in wireframe mode too, or a view
    // would show only the quad's diagonal.
    const FilledPolygons filled;
    // The guard above must stay a named local: it lasts until the function returns, while an
    // unnamed temporary would be gone before this draw.
    ViewQuad->Render();
}

void SceneA03S04::RenderGeometryPass() {
    // One shader replaces each object's own, so every surface writes the same set of outputs
    // whatever its forward material is.
    DeferredShader->Use();
    GBuffer->Bind();
    GBuffer->Clear();
    ForEachObjectInDrawOrder([this](const auto& object) {
        // Objects are told apart by pointer. Whatever is neither the sky nor the terrain is stored
        // as a model, so a new kind of surface needs its own id and a case here.
        DeferredShader->SetInt("Material", object == Sky       ? NoSurface
                                           : object == Terrain ? TerrainMaterial
                                                               : ModelMaterial);
        object->RenderWith(*DeferredShader);
    });
    // The views sample these textures next, and OpenGL leaves it undefined to read a texture while
    // it is still being drawn into.
    GBuffer->Unbind();
}

void SceneA03S04::CycleView() {
    // The remainder wraps the last view to the first: from index 5, 6 % 6 = 0, which is Forward.
    ViewIndex = (ViewIndex + 1) % DeferredViewCount;
    ApplyView();
}

void SceneA03S04::ApplyView() {
    // Forward is given the view shader as well, which does no harm because it never draws the
    // quad.
    ViewQuad->ObjectShader = CurrentView() == DeferredView::Lighting ? LightingShader : GBufferViewShader;
    // The forward view is the scene's own picture: no line names it.
    const std::string name = CurrentView() == DeferredView::Forward ? "" : DeferredViewName(CurrentView());
    if (ViewLabel->Text != name) ViewLabel->Text = name;
}

void SceneA03S04::Guide(SceneGuide& guide) const {
    // The quoted pass names repeat the strings Render hands to Pass, so renaming a pass means
    // changing this text too.
    guide.How(
        "Deferred rendering separates drawing surfaces from lighting them. The \"G-buffer\" pass draws every "
        "object once, with one shader, into three colour targets and a depth target: world position, normal "
        "(with a material id) and albedo, the unlit base colour. By default the \"forward\" pass then draws the "
        "picture the classic way, each object again with its own lit shader, for comparison. The Deferred "
        "lighting view instead lights every pixel once, in one full-screen \"deferred lighting\" pass that reads "
        "the G-buffer, so lighting costs the same however many objects overlap. The other views show the "
        "targets themselves (\"G-buffer view\"), and \"light marker\" draws the point light's sphere when it is "
        "shown.");
    guide.Try(
        "Press Tab (or pick View) until Normals: surfaces facing up are green, facing +x red, facing the "
        "camera blue.");
    guide.Try(
        "Pick Targets and depth: position, normal, albedo and depth side by side, the four inputs of the "
        "lighting pass.");
    guide.Try("Pick Deferred lighting and compare it with Forward: the same picture from one full-screen pass.");
    guide.Try(
        "Turn Show light position on and set Point light colour to red: the guns take a red tint (the point "
        "light has no falloff), in Forward and in Deferred lighting alike.");
    guide.View("Over the guns", {150.0f, 160.0f, 520.0f}, {150.0f, -20.0f, 150.0f});
    guide.View("Among the guns", {-60.0f, 40.0f, 260.0f}, {200.0f, 0.0f, 100.0f});
}
