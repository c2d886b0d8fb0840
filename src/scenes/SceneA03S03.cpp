#include "scenes/SceneA03S03.h"

void SceneA03S03::Init() {
    Scene::Init();
    CreateLabel("Demo 3, Scene 3: GPU Particles", {0, 48}, {-900.0f, -500.0f});
}

void SceneA03S03::Update() { Scene::Update(); }

void SceneA03S03::Render() { RenderContents(); }
