#pragma once

#include "app/Scene.h"

// Rim-lit gun with a stencil outline, scissored to a band of the window.
class SceneA01S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
