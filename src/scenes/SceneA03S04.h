#pragma once

#include "app/Scene.h"

// Deferred rendering into a G-buffer.
class SceneA03S04 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
