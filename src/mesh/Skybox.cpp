/*
 * Feeds a cube map and an inward-facing box into the shared draw sequence.
 */
#include "mesh/Skybox.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Shapes.h"

Skybox::Skybox(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader,
               const std::vector<std::string>& faceFiles)
    : RenderedObject(std::move(camera), std::move(shader)) {
    Textures.push_back(std::make_shared<CubeTexture>(faceFiles));
    ObjectMesh = std::make_unique<SMSkybox>();
}

Skybox::~Skybox() = default;

void Skybox::ApplyUniforms(Shader* shader) { shader->SetInt("ImageTexture0", 0); }

void Skybox::SetFog(bool enabled) {
    // Made current first, since this runs outside Render and PostRender may have left no program
    // in use.
    ObjectShader->Use();
    ObjectShader->SetInt("enableFog", enabled ? 1 : 0);
}
