#include "scenes/SceneA01S02.h"

void SceneA01S02::Init() { Scene::Init(); }

void SceneA01S02::Update() { Scene::Update(); }

void SceneA01S02::Render() { RenderContents(); }
