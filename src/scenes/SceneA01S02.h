#pragma once

#include "app/Scene.h"

// Terrain from a RAW height file, textured by height.
class SceneA01S02 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
