#pragma once

#include "app/Scene.h"

// Compute-shader particle system.
class SceneA03S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
