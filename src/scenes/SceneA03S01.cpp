#include "scenes/SceneA03S01.h"

void SceneA03S01::Init() { Scene::Init(); }

void SceneA03S01::Update() { Scene::Update(); }

void SceneA03S01::Render() { RenderContents(); }
