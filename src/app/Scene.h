#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/Camera.h"
#include "input/Controller.h"
#include "lighting/LightManager.h"
#include "mesh/RenderedObject.h"
#include "text/TextLabel.h"

class HeightMap;
class Shader;

// Least height a camera starts above the terrain under it, in world units:
// enough that the near plane (1 unit) stays clear of the ground it looks at.
inline constexpr float CameraTerrainClearance = 10.0f;

// Frame clock: seconds since the window library started, as floats.
class Renderer {
public:
    // Stamps the clock and re-applies back-face culling with CCW front faces.
    Renderer();
    // now = clock; DeltaTime = now - CurrentTime; CurrentTime = now.
    void Tick();

    float CurrentTime = 0.0f;
    float DeltaTime = 0.0f;
};

// Base of the ten demo scenes: camera, clock, controller, lights and the
// ordered lists of objects and labels the scene draws.
class Scene {
public:
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Binds the controller to the window; scenes call this first.
    virtual void Init();
    // Clock, camera matrices, controller (digit keys, flying); scenes call this first.
    virtual void Update();
    virtual void Render() = 0;

    template <typename T, typename... Args>
    std::shared_ptr<T> CreateObject(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        Objects.push_back(object);
        return object;
    }

    // White label in the scene font at `position` (label coordinates), appended to Labels.
    std::shared_ptr<TextLabel> CreateLabel(const std::string& text, glm::ivec2 pixelSize, glm::vec2 position);

    // Every object in order, then every label in order.
    void RenderContents();
    // Objects in list order with the skyboxes moved to the end. The sky box
    // stands beyond everything else, so drawn last its hidden fragments fail
    // the depth test before they are shaded; the picture is the same.
    std::vector<std::shared_ptr<RenderedObject>> SkyLast() const;

    std::shared_ptr<Shader> CreateSkyboxShader() const;
    std::shared_ptr<Shader> CreateBlinnPhongRimShader() const;

    std::shared_ptr<Camera> MainCamera;
    std::shared_ptr<Renderer> SceneRenderer;
    std::shared_ptr<Controller> InputController;
    std::shared_ptr<LightManager> Lights;
    std::vector<std::shared_ptr<RenderedObject>> Objects;
    std::vector<std::shared_ptr<TextLabel>> Labels;

protected:
    // Restarts DeltaTime measurement at the end of a long Init.
    void RestampClock() { SceneRenderer->Tick(); }
    // Adds the six-face mountain sky, scaled to 2000, to Objects.
    std::shared_ptr<class Skybox> CreateMountainSkybox(const std::shared_ptr<Shader>& skyboxShader);
    // Keeps the sky centred on the camera and turns it slowly (0.005 rad/s).
    void FollowCamera(RenderedObject& skybox) const;
    // Moves each camera standing over the loaded terrain below its surface, or
    // less than CameraTerrainClearance above it, straight up to that
    // clearance; cameras in clear air or off the terrain keep their place.
    static void LiftCamerasClearOf(const HeightMap& terrain, const std::vector<std::shared_ptr<Camera>>& cameras);
};

// Adds `step` to an angle, wrapping results below 0 by a full turn.
float WrappedAngle(float angle, float step);
