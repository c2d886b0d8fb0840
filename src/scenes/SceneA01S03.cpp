#include "scenes/SceneA01S03.h"

void SceneA01S03::Init() { Scene::Init(); }

void SceneA01S03::Update() { Scene::Update(); }

void SceneA01S03::Render() { RenderContents(); }
