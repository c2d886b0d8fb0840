#pragma once

#include "app/Scene.h"

// Frame-buffer post-processing with effects cycled by Tab.
class SceneA02S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;
    // Steps to the next post-processing effect (Tab).
    void CycleEffect();
};
