#include "scenes/SceneA03S04.h"

void SceneA03S04::Init() { Scene::Init(); }

void SceneA03S04::Update() { Scene::Update(); }

void SceneA03S04::Render() { RenderContents(); }
