#include "scenes/SceneA02S03.h"

void SceneA02S03::Init() {
    Scene::Init();
    CreateLabel("Demo 2, Scene 3: Frame Buffer", {0, 48}, {-900.0f, -500.0f});
}

void SceneA02S03::Update() { Scene::Update(); }

void SceneA02S03::Render() { RenderContents(); }

void SceneA02S03::CycleEffect() {}
