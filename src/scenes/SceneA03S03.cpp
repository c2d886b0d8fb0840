#include "scenes/SceneA03S03.h"

void SceneA03S03::Init() { Scene::Init(); }

void SceneA03S03::Update() { Scene::Update(); }

void SceneA03S03::Render() { RenderContents(); }
