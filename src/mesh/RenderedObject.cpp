/*
 * Draws a mesh with textures in three kinds of pass: with the object's own shader, with a caller's
 * shader, or for depth from a light's matrix. Render brackets the draw with PreRender and
 * PostRender, while RenderWith and RenderShadow leave selecting the program to the caller. A
 * texture's index in Textures is the unit BindTextures puts it on, so list order matters. The
 * shape subclasses fill ObjectMesh in their constructors, because a draw dereferences it.
 */
#include "mesh/RenderedObject.h"

#include "core/Camera.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/AssetCache.h"
#include "mesh/Shapes.h"

RenderedObject::RenderedObject(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : ObjectCamera(std::move(camera)), ObjectShader(std::move(shader)) {}

void RenderedObject::ApplyUniforms(Shader*) {}

void RenderedObject::Render() {
    PreRender();
    ObjectMesh->Draw();
    PostRender();
}

void RenderedObject::PreRender() {
    Transform->UpdateMatrices(*ObjectCamera);
    ObjectShader->Use();
    ObjectShader->SetVec3("CameraPos", ObjectCamera->Transform->Position);
    ObjectShader->SetMat4("Model", Transform->ModelMatrix);
    ObjectShader->SetPVM(*Transform);
    ApplyUniforms(ObjectShader.get());
    BindTextures();
}

void RenderedObject::PostRender() {
    UnbindTextures();
    GlState::UseProgram(0);
}

void RenderedObject::RenderWith(Shader& shader) {
    Transform->UpdateMatrices(*ObjectCamera);
    // A unit left holding a texture costs the software rasteriser a real
    // filtered look-up on every pixel, even in a branch the pixel never
    // takes; an empty unit is almost free.
    if (Textures.size() < ObjectTextureUnits) {
        // With two textures attached, first is 2 and units 2, 3 and 4 are emptied; the size check
        // keeps the unsigned subtraction from wrapping.
        const auto first = static_cast<unsigned>(Textures.size());
        GlState::EmptyUnits(first, ObjectTextureUnits - first);
    }
    BindTextures();
    shader.SetMat4("Model", Transform->ModelMatrix);
    shader.SetPVM(*Transform);
    ObjectMesh->Draw();
    UnbindTextures();
}

void RenderedObject::RenderShadow(Shader& shader, const glm::mat4& lightMatrix) {
    // UpdateMatrices is not called here, so the model matrix is computed afresh rather than read
    // from ModelMatrix, which may be stale.
    shader.SetMat4("ShadowPassPVM", lightMatrix * Transform->ComputeModel());
    ObjectMesh->Draw();
}

void RenderedObject::SetCamera(std::shared_ptr<Camera> camera) { ObjectCamera = std::move(camera); }

// Objects adding the same image share one texture (and one decoded copy)
// through the asset cache, as models do.
void RenderedObject::AddTexture(const std::string& path) {
    const auto unit = static_cast<unsigned>(Textures.size());
    auto texture = AssetCache::Texture(path, unit);
    texture->Bind(unit);
    ObjectShader->SetImageTexture(static_cast<int>(unit));
    Textures.push_back(texture);
}

// `unit` has to equal Textures.size() on entry: the shader is told `unit`, but later draws bind by
// list index. With one texture attached, passing 3 would name unit 3 while BindTextures fills unit
// 1.
void RenderedObject::AddTexture(const std::string& path, unsigned unit) {
    auto texture = AssetCache::Texture(path, unit);
    Textures.push_back(texture);
    texture->Bind(unit);
    ObjectShader->SetImageTexture(static_cast<int>(unit));
}

void RenderedObject::BindTextures() {
    for (size_t i = 0; i < Textures.size(); ++i) Textures[i]->Bind(static_cast<unsigned>(i));
}

void RenderedObject::UnbindTextures() {
    for (const auto& texture : Textures) texture->Unbind();
}

Cube::Cube(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : RenderedObject(std::move(camera), std::move(shader)) {
    ObjectMesh = std::make_unique<SMCube>();
}

Pyramid::Pyramid(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : RenderedObject(std::move(camera), std::move(shader)) {
    ObjectMesh = std::make_unique<SMPyramid>();
}

Hexagon::Hexagon(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : RenderedObject(std::move(camera), std::move(shader)) {
    ObjectMesh = std::make_unique<SMHexagon>();
}

Rectangle::Rectangle(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader)
    : RenderedObject(std::move(camera), std::move(shader)) {
    ObjectMesh = std::make_unique<SMRect>();
}

Sphere::Sphere(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, float radius, int resolution)
    : RenderedObject(std::move(camera), std::move(shader)) {
    // A negative resolution becomes 0, which gives an empty mesh; cast directly, it would wrap to
    // a huge grid size.
    ObjectMesh = std::make_unique<SMSphere>(resolution > 0 ? static_cast<unsigned>(resolution) : 0u);
    Transform->Scale = glm::vec3(radius);
}

// Skips PreRender, so the camera and Transform are not read; PostRender still unbinds the textures
// and the program.
void FullScreenQuad::Render() {
    ObjectShader->Use();
    BindTextures();
    ObjectMesh->Draw();
    PostRender();
}
