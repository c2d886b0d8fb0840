#pragma once

#include <string>
#include <vector>

#include "mesh/RenderedObject.h"

// Inward-facing box with a cube map on unit 0; scenes scale it to 2000 and keep it on the camera.
class Skybox : public RenderedObject {
public:
    Skybox(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const std::vector<std::string>& faceFiles);
    ~Skybox() override;
    void ApplyUniforms(Shader* shader) override;
    // Switches "enableFog" in the sky shader; leaves that program current.
    void SetFog(bool enabled);
};
