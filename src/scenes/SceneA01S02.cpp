/*
 * Builds a terrain from a height file and colours it by height under a sky. Init creates the
 * shaders, sky and terrain, and the settings panel then edits the fields in place. Update carries
 * those edits on in two ways: a changed height scale loads the grid again, while the band heights
 * are only written to the terrain shader each frame. Drawing is left entirely to the base scene's
 * RenderContents.
 */
#include "scenes/SceneA01S02.h"

#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"

// Init and Update both load from this description, so a reload differs from the first load only in
// HeightScale. With no offset, byte 0 stands at 0 and byte 255 at 255 * 1.56 = 397.8 at the
// designed scale.
HeightMapInfo SceneA01S02::TerrainInfo() const {
    HeightMapInfo info;
    info.FilePath = "Resources/Textures/Heightmap.raw";
    // A RAW file does not state its own size, so these two must match it: one byte per sample
    // makes 512 * 512 = 262144 bytes.
    info.Rows = 512;
    info.Columns = 512;
    info.HeightScale = HeightScale;
    info.HeightOffset = 0.0f;
    info.CellSpacing = 1.0f;
    return info;
}

void SceneA01S02::Init() {
    Scene::Init();
    TerrainShader = CreateTerrainShader();
    SkyboxShader = CreateSkyboxShader();
    Sky = CreateMountainSkybox(SkyboxShader);

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    if (Terrain->Load(TerrainInfo())) {
        Terrain->Transform->Position = glm::vec3(0.0f, -200.0f, 0.0f);
        CreateTitle("Scene 2");
        Lights->AddShader(TerrainShader);
    }
    // The clock is not re-stamped: the first DeltaTime includes the loading.
}

void SceneA01S02::Settings(SceneSettings& settings) {
    settings.Slider("Height scale", HeightScale, 0.0f, 4.0f, "%.2f")
        .Rebuilt()
        .Tip("World height of one step of the RAW file: flattens or steepens the whole terrain");
    settings.Slider("Grass to dirt", GrassToDirtHeight, -100.0f, 400.0f, "%.0f")
        .Tip("Height where the grass starts giving way to dark dirt");
    settings.Slider("Dirt to light dirt", DirtToLightDirtHeight, -100.0f, 400.0f, "%.0f")
        .Tip("Height where the dark dirt starts giving way to light dirt");
    settings.Slider("Light dirt to snow", LightDirtToSnowHeight, -100.0f, 400.0f, "%.0f")
        .Tip("Height where the snow line starts");
    settings.Slider("Band blend", BandBlend, 1.0f, 150.0f, "%.0f")
        .Tip("How many height units each texture takes to blend into the next");
    if (Terrain) TerrainDetailSetting(settings, *Terrain);
    if (auto* keys = dynamic_cast<DemoController*>(InputController.get()))
        settings.Check("Wireframe", keys->Wireframe).Tip("Draws the triangles' edges only, as the X key does");
}

void SceneA01S02::Update() {
    Scene::Update();
    SceneSettings& settings = Controls();
    // A new grid only when the scale was changed, not every frame.
    if (settings.Changed(HeightScale)) Terrain->Load(TerrainInfo());
    // The checkbox writes the controller's flag directly, so SetWireframe is called with that same
    // value to carry the change out.
    if (auto* keys = dynamic_cast<DemoController*>(InputController.get()); keys && settings.Changed(keys->Wireframe))
        keys->SetWireframe(keys->Wireframe);
    FollowCamera(*Sky);
    TerrainShader->Use();
    // Each pair is the start and end height of one blend: 45 to 85, 100 to 140 and 160 to 200 at
    // the designed values. The slider keeps BandBlend at 1 or more, so the end stays above the
    // start.
    TerrainShader->SetVec2("GrassToDirt", glm::vec2(GrassToDirtHeight, GrassToDirtHeight + BandBlend));
    TerrainShader->SetVec2("DirtToLightDirt", glm::vec2(DirtToLightDirtHeight, DirtToLightDirtHeight + BandBlend));
    TerrainShader->SetVec2("LightDirtToSnow", glm::vec2(LightDirtToSnowHeight, LightDirtToSnowHeight + BandBlend));
    GlState::UseProgram(0);
    Lights->UpdateShaders();
}

void SceneA01S02::Render() { RenderContents(); }

void SceneA01S02::Guide(SceneGuide& guide) const {
    guide.How(
        "A height map is a grey image whose bytes are heights. The scene reads a 512 x 512 RAW file, one byte "
        "per sample, and builds a grid of triangles whose vertices stand at those heights times Height scale, "
        "with normals from the neighbouring samples. The terrain shader blends five ground textures by height "
        "(grass, dirt, light dirt, snow) and puts stone on steep slopes, then lights the result like the other "
        "lit objects. The grid is drawn in chunks at several levels of detail, each chunk as coarse as Terrain "
        "detail allows. The \"objects\" pass draws terrain and sky; \"labels\" the title.");
    guide.Try(
        "Go to \"Over the terrain\", then set Height scale to 0.5: the hills flatten and the snow bands "
        "sink away.");
    guide.Try(
        "Lower Light dirt to snow to 60: snow covers the upper slopes; Band blend sets how soft the band "
        "edges are.");
    guide.Try(
        "Turn on Wireframe (or press X) and raise Terrain detail to 16 px: distant chunks are drawn from "
        "fewer samples, and the \"objects\" time drops.");
    // Fixed world positions: at the designed scale the highest possible ground is 397.8 - 200 =
    // 197.8, below both eyes at 420 and 260.
    guide.View("Over the terrain", {0.0f, 420.0f, 480.0f}, {0.0f, -60.0f, 0.0f});
    guide.View("Low over the ridges", {-300.0f, 260.0f, 330.0f}, {40.0f, 20.0f, -40.0f});
}
