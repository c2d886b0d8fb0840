#include "scenes/SceneA03S02.h"

void SceneA03S02::Init() {
    Scene::Init();
    CreateLabel("Demo 3, Scene 2: CPU Particles", {0, 48}, {-900.0f, -500.0f});
}

void SceneA03S02::Update() { Scene::Update(); }

void SceneA03S02::Render() { RenderContents(); }
