#include "scenes/SceneA03S04.h"

void SceneA03S04::Init() {
    Scene::Init();
    CreateLabel("Demo 3, Scene 4: Deferred Rendering", {0, 48}, {-900.0f, -500.0f});
}

void SceneA03S04::Update() { Scene::Update(); }

void SceneA03S04::Render() { RenderContents(); }
