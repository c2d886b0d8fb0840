#pragma once

#include "app/Scene.h"

// Procedural noise written as RAW and JPEG and shown as image and terrain.
class SceneA01S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
