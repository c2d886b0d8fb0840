#include "scenes/SceneA02S03.h"

void SceneA02S03::Init() { Scene::Init(); }

void SceneA02S03::Update() { Scene::Update(); }

void SceneA02S03::Render() { RenderContents(); }

void SceneA02S03::CycleEffect() {}
