#include "scenes/SceneA01S02.h"

#include "gpu/Shader.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"

void SceneA01S02::Init() {
    Scene::Init();
    TerrainShader = CreateTerrainShader();
    SkyboxShader = CreateSkyboxShader();
    Sky = CreateMountainSkybox(SkyboxShader);

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    HeightMapInfo info;
    info.FilePath = "Resources/Textures/Heightmap.raw";
    info.Rows = 512;
    info.Columns = 512;
    info.HeightScale = 1.56f;
    info.HeightOffset = 0.0f;
    info.CellSpacing = 1.0f;
    if (Terrain->Load(info)) {
        Terrain->Transform->Position = glm::vec3(0.0f, -200.0f, 0.0f);
        CreateTitle("Scene 2");
        Lights->AddShader(TerrainShader);
    }
    // The clock is not re-stamped: the first DeltaTime includes the loading.
}

void SceneA01S02::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    Lights->UpdateShaders();
}

void SceneA01S02::Render() { RenderContents(); }
