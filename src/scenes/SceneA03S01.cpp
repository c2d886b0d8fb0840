#include "scenes/SceneA03S01.h"

void SceneA03S01::Init() {
    Scene::Init();
    CreateLabel("Demo 3, Scene 1: Shadow Mapping", {0, 48}, {-900.0f, -500.0f});
}

void SceneA03S01::Update() { Scene::Update(); }

void SceneA03S01::Render() { RenderContents(); }
