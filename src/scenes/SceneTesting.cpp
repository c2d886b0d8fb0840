#include "scenes/SceneTesting.h"

void SceneTesting::Init() { Scene::Init(); }

void SceneTesting::Update() { Scene::Update(); }

void SceneTesting::Render() { RenderContents(); }
