#include "scenes/SceneA03S02.h"

void SceneA03S02::Init() { Scene::Init(); }

void SceneA03S02::Update() { Scene::Update(); }

void SceneA03S02::Render() { RenderContents(); }
