#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SceneGuide.h"
#include "app/SceneSettings.h"
#include "core/Camera.h"
#include "input/Controller.h"
#include "lighting/LightManager.h"
#include "mesh/RenderedObject.h"
#include "text/TextLabel.h"

class HeightMap;
class Model;
class RenderTexture;
class Shader;
class Skybox;
class TerrainDeferredShading;
struct HeightMapInfo;

// Angles are radians; the scenes state turn rates in degrees and convert with DegToRad.
inline constexpr float DegToRad = 0.017453292f;
inline constexpr float Pi = 3.1415927f;
inline constexpr float TwoPi = 6.2831855f;
// Turn of the sky boxes that follow the camera, in radians per second.
inline constexpr float SkyTurnRate = 0.005f;

// Where and how large every scene's title is drawn (label coordinates, font pixel size).
inline const glm::vec2 TitlePosition{-900.0f, -500.0f};
inline const glm::ivec2 TitlePixelSize{0, 48};

// The gun model the gun scenes show, its material and texture beside it.
inline constexpr const char* GunModelFolder = "Resources/Models/Flintlock/";
inline constexpr const char* GunModelFile = "Gun.obj";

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

// Base of the demo scenes: camera, clock, controller, lights and the ordered
// lists of objects and labels the scene draws, plus the kit of parts that
// several scenes share (title, gun, terrain, mountain sky, sphere wall).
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
    // Called once after Init, before the first frame is drawn: sets the
    // camera matrices that Update would, without advancing the clock or
    // reading keys, so the first frame already shows the scene.
    virtual void PrepareFirstFrame();
    // The scene's settings, as the panel's "Settings" section shows them:
    // declared by Settings the first time they are asked for (after Init).
    // Leaving a scene drops it, so entering again starts from the defaults.
    SceneSettings& Controls();
    // The scene's guide, as the panel's "Guide" section shows it: declared
    // by Guide the first time it is asked for.
    const SceneGuide& GuideText();
    // Every file under shaders/ that the live shader programs were built
    // from (the current scene's, once the scene before it is released),
    // shared parts included, each with the first sentence of its own
    // leading comment as its role.
    static std::vector<SourceNote> ShaderFiles();
    // Puts the main camera at `viewpoint`: its eye there, looking at its target.
    void GoTo(const Viewpoint& viewpoint);
    // Puts the main camera back where it stood, looking where it looked,
    // when the scene was entered (KeepStartView).
    void GoToStartView();
    // Remembers the main camera's pose as the scene's start view; called
    // once the scene is ready for its first frame.
    void KeepStartView();
    // The scene's own key (Tab): steps a scene with several views to the next; others ignore it.
    virtual void OnTab() {}
    // What OnTab does in this scene, as the panel's key list says it; empty when nothing.
    virtual std::string TabAction() const { return ""; }

    template <typename T, typename... Args>
    std::shared_ptr<T> CreateObject(Args&&... args) {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        Objects.push_back(object);
        return object;
    }

    // White label in the scene font at `position` (label coordinates), appended to Labels.
    std::shared_ptr<TextLabel> CreateLabel(const std::string& text, glm::ivec2 pixelSize, glm::vec2 position);

    // The scene's title at TitlePosition, in TitlePixelSize, appended to Labels.
    std::shared_ptr<TextLabel> CreateTitle(const std::string& text);

    // RenderObjects, then RenderLabels: the whole Render of a scene that draws nothing else.
    void RenderContents();
    // Every object of Objects, in order; the sky boxes last when SkyDrawnLast.
    void RenderObjects();
    // The same, as `camera` sees it; each object keeps that camera.
    void RenderObjects(const std::shared_ptr<Camera>& camera);
    // Every label of Labels, in order; scenes draw them last. A pass of its own ("labels").
    void RenderLabels();
    // The pass named `name` starts here: the panel and the benchmark time
    // each pass a scene names. A scene names its passes in Render, in order.
    static void Pass(const std::string& name);
    // The current pass draws into `target` (not the window), shown as `name`
    // in the frame breakdown: a captured frame copies it when the pass ends.
    static void PassTarget(const std::string& name, const RenderTexture& target);
    // From now on RenderObjects draws `terrain` by deferred shading
    // (TerrainDeferredShading), and Lights updates its shading program too.
    // A software rasteriser then shades each pixel of ground once instead of
    // several times over, for two window-sized targets (41 MB).
    void ShadeTerrainDeferred(const std::shared_ptr<HeightMap>& terrain);
    // The terrain's level-of-detail bound as a setting ("Terrain detail"):
    // 1 pixel, the designed picture, by default; larger bounds draw coarser
    // chunks, fewer triangles, and wireframe (X) shows them.
    static void TerrainDetailSetting(SceneSettings& settings, HeightMap& terrain);
    // Calls `draw` on every object of Objects in drawing order: list order,
    // with the sky boxes moved to the end when SkyDrawnLast.
    template <typename Draw>
    void ForEachObjectInDrawOrder(Draw&& draw) const {
        if (!SkyDrawnLast) {
            for (const auto& object : Objects) draw(object);
            return;
        }
        for (const auto& object : Objects)
            if (!IsSky(*object)) draw(object);
        for (const auto& object : Objects)
            if (IsSky(*object)) draw(object);
    }

    std::shared_ptr<Shader> CreateSkyboxShader() const;
    std::shared_ptr<Shader> CreateBlinnPhongRimShader() const;
    // The height-and-slope textured, lit terrain shader; register it with Lights.
    std::shared_ptr<Shader> CreateTerrainShader() const;

    std::shared_ptr<Camera> MainCamera;
    std::shared_ptr<Renderer> SceneRenderer;
    std::shared_ptr<Controller> InputController;
    std::shared_ptr<LightManager> Lights;
    std::vector<std::shared_ptr<RenderedObject>> Objects;
    std::vector<std::shared_ptr<TextLabel>> Labels;
    // Set by scenes whose objects are all opaque. The sky stands beyond
    // everything else, so drawn last its hidden fragments fail the depth test
    // before they are shaded, and the picture is the same. Scenes with blended
    // objects keep list order: those must be drawn over the sky.
    bool SkyDrawnLast = false;
    // Set by ShadeTerrainDeferred; the terrain it shades.
    std::shared_ptr<TerrainDeferredShading> TerrainShading;
    std::shared_ptr<HeightMap> ShadedTerrain;
    // False: RenderObjects draws that terrain forward, as the other objects
    // (the two pictures are compared in the tests).
    bool DeferredTerrain = true;

protected:
    // Declares the scene's controls, each bound to a member the scene reads
    // in Update or Render and keeps for its whole life (not to a part it may
    // rebuild); a variable's value at declaration is the control's default,
    // so declare them before anything changes them.
    virtual void Settings(SceneSettings& settings) { (void)settings; }
    // Declares what the panel's guide tells a learner about the scene: how
    // its technique works, what to try, and viewpoints that show it.
    virtual void Guide(SceneGuide& guide) const { (void)guide; }
    static bool IsSky(const RenderedObject& object);
    // object.Render(), or the deferred shading of the shaded terrain.
    void DrawObject(RenderedObject& object);
    // Restarts DeltaTime measurement at the end of a long Init.
    void RestampClock() { SceneRenderer->Tick(); }
    // The gun, scaled to 50, at `position`, seen by MainCamera; not in Objects.
    std::shared_ptr<Model> MakeGun(const std::shared_ptr<Shader>& shader, glm::vec3 position) const;
    // MakeGun, appended to Objects.
    std::shared_ptr<Model> CreateGun(const std::shared_ptr<Shader>& shader, glm::vec3 position);
    // The 3 x 3 wall of rim-lit spheres (radius 10, space and bird textures) at
    // x, y in {-100, 0, 100}, z = -100, each started at a random whole-degree
    // angle, plus a tenth at the camera's start (0, 0, 100); all in Objects.
    std::vector<std::shared_ptr<Sphere>> CreateSphereWall(const std::shared_ptr<Shader>& rimShader);
    // Adds the six-face mountain sky, scaled to 2000, to Objects.
    std::shared_ptr<Skybox> CreateMountainSkybox(const std::shared_ptr<Shader>& skyboxShader);
    // Keeps the sky centred on the camera and turns it slowly (SkyTurnRate).
    void FollowCamera(RenderedObject& skybox) const;
    // The same, with the turn set from AnimationSeconds instead of added
    // frame by frame, so that frames drawn at one clock time show one sky.
    void FollowCameraByClock(RenderedObject& skybox) const;
    // Seconds of frames since the scene's first (its first Update), read off
    // the clock rather than summed from frame steps: an animation set from it
    // draws the same picture at the same clock time however many frames ran
    // before, as the same sum of steps would when the frames run in order.
    float AnimationSeconds() const { return SceneRenderer->CurrentTime - FirstFrameClock; }
    // Moves each camera standing over the loaded terrain below its surface, or
    // less than CameraTerrainClearance above it, straight up to that
    // clearance; cameras in clear air or off the terrain keep their place.
    static void LiftCamerasClearOf(const HeightMap& terrain, const std::vector<std::shared_ptr<Camera>>& cameras);

private:
    SceneSettings SettingsList;
    bool SettingsDeclared = false;
    SceneGuide GuideList;
    bool GuideDeclared = false;
    glm::vec3 StartEye{0.0f};
    glm::vec3 StartFront{0.0f, 0.0f, -1.0f};
    // The clock when the first frame's step began; set by the first Update.
    float FirstFrameClock = 0.0f;
    bool FirstFrameSeen = false;
};

// Adds `step` to an angle, wrapping results below 0 by a full turn.
float WrappedAngle(float angle, float step);

// The generated 512 x 512 noise terrain of the noise, shadow, deferred and
// frame-buffer scenes: 5 units per sample step, sample 0 at -500.
HeightMapInfo PerlinTerrainInfo(const std::string& path);
