#include "scenes/SceneA01S01.h"

void SceneA01S01::Init() { Scene::Init(); }

void SceneA01S01::Update() { Scene::Update(); }

void SceneA01S01::Render() { RenderContents(); }
