#pragma once

#include "app/Scene.h"

// Shadow mapping: a depth pass from the directional light before the lit pass.
class SceneA03S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
