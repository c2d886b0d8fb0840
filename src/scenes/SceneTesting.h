#pragma once

#include "app/Scene.h"

// Test bench: lit and textured primitives, texture mixing and animated labels.
class SceneTesting : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;};
