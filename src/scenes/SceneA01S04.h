#pragma once

#include "app/Scene.h"

// 3D textures, fog and turning lit spheres.
class SceneA01S04 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
