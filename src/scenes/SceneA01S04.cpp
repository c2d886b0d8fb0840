#include "scenes/SceneA01S04.h"

void SceneA01S04::Init() { Scene::Init(); }

void SceneA01S04::Update() { Scene::Update(); }

void SceneA01S04::Render() { RenderContents(); }
