#pragma once

#include "app/Scene.h"

// CPU particle systems: fire and snowfall.
class SceneA03S02 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
