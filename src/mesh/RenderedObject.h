#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "mesh/Mesh.h"

class Camera;
class Shader;
class Texture;

// An object drawn with a camera, a shader, an owned mesh and textures bound
// to units 0, 1, 2, ... in list order.
class RenderedObject : public Object {
public:
    RenderedObject(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);

    // Subclass uniforms for the normal pass (the shader is current).
    virtual void ApplyUniforms(Shader* shader);
    // Normal pass: PreRender, mesh Draw, PostRender.
    virtual void Render();
    // Depth pass: "ShadowPassPVM" = lightMatrix x model; no textures, camera unused.
    virtual void RenderShadow(Shader& shader, const glm::mat4& lightMatrix);
    // Pass with a caller's (already current) shader: textures, "Model", "PVM", draw.
    // Such a shader serves objects of several kinds and may read more of the
    // units 0 .. ObjectTextureUnits - 1 than this object fills: those are
    // emptied first, so it reads nothing there rather than what an earlier
    // object left bound.
    virtual void RenderWith(Shader& shader);
    virtual void PreRender();
    virtual void PostRender();

    void SetCamera(std::shared_ptr<Camera> camera);
    // Texture2D at the next free unit.
    void AddTexture(const std::string& path);
    // Texture2D at `unit` (callers pass the number of textures already attached).
    void AddTexture(const std::string& path, unsigned unit);

    std::shared_ptr<Camera> ObjectCamera;
    std::unique_ptr<Mesh> ObjectMesh;
    std::shared_ptr<Shader> ObjectShader;
    std::vector<std::shared_ptr<Texture>> Textures;
    // The most units an object fills: the terrain's five ground textures.
    static constexpr unsigned ObjectTextureUnits = 5;
    // Texture i on unit i.
    void BindTextures();

protected:
    void UnbindTextures();
};

class Cube : public RenderedObject {
public:
    Cube(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);
};

class Pyramid : public RenderedObject {
public:
    Pyramid(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);
};

class Hexagon : public RenderedObject {
public:
    Hexagon(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);
};

class Rectangle : public RenderedObject {
public:
    Rectangle(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader);
};

// A rectangle that its vertex stage ("Resources/Shaders/FullScreen.vs")
// stretches over the whole window, so it needs no camera or transform
// uniforms: only its shader and its textures, on units 0, 1, 2, ...
class FullScreenQuad : public Rectangle {
public:
    using Rectangle::Rectangle;
    void Render() override;
};

class Sphere : public RenderedObject {
public:
    // Scale becomes (radius, radius, radius).
    Sphere(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, float radius, int resolution);
};
