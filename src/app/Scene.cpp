/*
 * Implements the frame cycle and shared parts of the demo scenes. Update ticks the clock, rebuilds
 * the camera matrices and then runs the controller; drawing walks Objects in drawing order and
 * sends each one through DrawObject, which picks forward or deferred shading. The clock's
 * DeltaTime and CurrentTime feed the controller and the sky's turn, so Update must run before code
 * that animates from them. Settings and guide texts are declared on first request and kept for the
 * scene's life.
 */
#include "app/Scene.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/App.h"
#include "app/FramePasses.h"
#include "core/Random.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainShading.h"

// Needs GLFW started and a current GL context. The first Tick measures from this reading, so
// loading time in between lands in the first DeltaTime unless RestampClock is called after it.
Renderer::Renderer() : CurrentTime(static_cast<float>(glfwGetTime())), DeltaTime(0.0f) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
}

void Renderer::Tick() {
    const float now = static_cast<float>(glfwGetTime());
    DeltaTime = now - CurrentTime;
    CurrentTime = now;
}

namespace {

// The scenes' controller as the application runs it: the keys fly the current
// scene's camera, switch with ChangeScene and send Tab to the current scene,
// held while its hook runs.
class SceneController final : public DemoController {
protected:
    // Looks the scene up on each call, so the keys follow a scene change; with no scene there is
    // no camera to fly.
    Camera* FlownCamera() override { return CurrentScene ? CurrentScene->MainCamera.get() : nullptr; }
    void SwitchScene(int id) override { ChangeScene(id); }
    void OnSceneAction() override {
        if (std::shared_ptr<Scene> scene = CurrentScene) scene->OnTab();
    }
};

}  // namespace

Scene::Scene() {
    MainCamera = std::make_shared<Camera>();
    MainCamera->Transform->Position = glm::vec3(0.0f, 0.0f, 100.0f);
    SceneRenderer = std::make_shared<Renderer>();
    InputController = std::make_shared<SceneController>();
    Lights = std::make_shared<LightManager>();
}

// Gives up this scene's references in a fixed order, labels and objects first and the camera last,
// whatever order the members are declared in. A part that is also held elsewhere lives on until
// that holder lets go.
Scene::~Scene() {
    Labels.clear();
    Objects.clear();
    Lights.reset();
    InputController.reset();
    SceneRenderer.reset();
    MainCamera.reset();
}

void Scene::Init() { InputController->Bind(MainWindow); }

void Scene::Update() {
    SceneRenderer->Tick();
    if (!FirstFrameSeen) {
        // The clock as it stood before this Tick. With CurrentTime 12.5 and DeltaTime 0.5 it is
        // 12.0, so AnimationSeconds is 0.5 in the first frame, the same as that frame's step.
        FirstFrameClock = SceneRenderer->CurrentTime - SceneRenderer->DeltaTime;
        FirstFrameSeen = true;
    }
    MainCamera->UpdateMatrices();
    InputController->Update(SceneRenderer->DeltaTime);
}

std::shared_ptr<TextLabel> Scene::CreateLabel(const std::string& text, glm::ivec2 pixelSize, glm::vec2 position) {
    auto label = std::make_shared<TextLabel>(text, "Resources/Fonts/ARIAL.ttf", pixelSize, position,
                                             glm::vec3(1.0f, 1.0f, 1.0f), glm::vec2(1.0f, 1.0f));
    Labels.push_back(label);
    return label;
}

std::shared_ptr<TextLabel> Scene::CreateTitle(const std::string& text) {
    auto title = CreateLabel(text, TitlePixelSize, TitlePosition);
    // Readable over the brightest ground too (snow on a high terrain).
    title->Outlined = true;
    return title;
}

void Scene::RenderContents() {
    Pass("objects");
    RenderObjects();
    RenderLabels();
}

void Scene::RenderObjects() {
    ForEachObjectInDrawOrder([this](const auto& object) { DrawObject(*object); });
}

void Scene::RenderObjects(const std::shared_ptr<Camera>& camera) {
    ForEachObjectInDrawOrder([this, &camera](const auto& object) {
        object->SetCamera(camera);
        DrawObject(*object);
    });
}

void Scene::DrawObject(RenderedObject& object) {
    // Compares addresses, so only the very terrain given to ShadeTerrainDeferred takes this
    // branch, and only if it is also in Objects. Its surface is drawn before it is shaded, and
    // both finish before the next object is drawn.
    if (DeferredTerrain && ShadedTerrain.get() == &object) {
        TerrainShading->DrawSurface(*ShadedTerrain);
        TerrainShading->Shade(*ShadedTerrain);
    } else {
        object.Render();
    }
}

// Builds the shading from the camera the terrain has at the time of this call. The terrain is not
// added to Objects here; the scene does that itself.
void Scene::ShadeTerrainDeferred(const std::shared_ptr<HeightMap>& terrain) {
    TerrainShading = std::make_shared<TerrainDeferredShading>(terrain->ObjectCamera);
    ShadedTerrain = terrain;
    Lights->AddShader(TerrainShading->ShadingShader);
}

void Scene::TerrainDetailSetting(SceneSettings& settings, HeightMap& terrain) {
    // The control keeps a pointer to MaxPixelError, so the terrain must live as long as the
    // settings do.
    settings.Slider("Terrain detail", terrain.MaxPixelError, 0.0f, 64.0f, "%.1f px")
        .Tip(
            "Largest height error, in pixels of each pass's target, that a chunk of the terrain may show "
            "when drawn from every 2nd, 4th ... 32nd sample. 1 px is the designed picture; larger "
            "bounds draw fewer triangles (faster on a software renderer), 0 draws every one. "
            "Wireframe (X) shows the levels, the pass times what they save.");
}

void Scene::Pass(const std::string& name) { MarkPass(name); }

void Scene::PassTarget(const std::string& name, const RenderTexture& target) { MarkPassTarget(name, target.Id); }

void Scene::PrepareFirstFrame() { MainCamera->UpdateMatrices(); }

void Scene::RenderLabels() {
    Pass("labels");
    for (const auto& label : Labels) label->Draw();
}

bool Scene::IsSky(const RenderedObject& object) { return dynamic_cast<const Skybox*>(&object) != nullptr; }

std::shared_ptr<Shader> Scene::CreateSkyboxShader() const {
    return std::make_shared<Shader>("Resources/Shaders/Skybox.vs", "Resources/Shaders/Skybox.fs");
}

std::shared_ptr<Shader> Scene::CreateBlinnPhongRimShader() const {
    return std::make_shared<Shader>("Resources/Shaders/3D_Normals.vs", "Resources/Shaders/3DLight_BlinnPhongRim.fs");
}

std::shared_ptr<Shader> Scene::CreateTerrainShader() const {
    return std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
}

std::shared_ptr<Model> Scene::MakeGun(const std::shared_ptr<Shader>& shader, glm::vec3 position) const {
    auto gun = std::make_shared<Model>(MainCamera, shader, GunModelFolder, GunModelFile);
    gun->Transform->Position = position;
    gun->Transform->Scale = glm::vec3(50.0f);
    return gun;
}

std::shared_ptr<Model> Scene::CreateGun(const std::shared_ptr<Shader>& shader, glm::vec3 position) {
    auto gun = MakeGun(shader, position);
    Objects.push_back(gun);
    return gun;
}

std::vector<std::shared_ptr<Sphere>> Scene::CreateSphereWall(const std::shared_ptr<Shader>& rimShader) {
    auto texturedSphere = [&] {
        auto sphere = CreateObject<Sphere>(MainCamera, rimShader, 10.0f, 20);
        sphere->AddTexture("Resources/Textures/space.jpg", 0);
        sphere->AddTexture("Resources/Textures/BigBird.jpg", 1);
        return sphere;
    };
    // CreateObject has already put each sphere in Objects; this list shares the same spheres, so
    // the caller can reach them without searching there.
    std::vector<std::shared_ptr<Sphere>> spheres;
    // Fills the wall column by column from the left, each from the bottom up: a = 0, b = 1 is
    // entry 5, at (0, 100, -100).
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            auto sphere = texturedSphere();
            sphere->Transform->Position = glm::vec3(100.0f * a, 100.0f * b, -100.0f);
            // A draw of 450 leaves 90 degrees, stored as about 1.571 radians.
            sphere->Transform->RotationAngle = static_cast<float>(RandomInt() % 360) * DegToRad;
            spheres.push_back(sphere);
        }
    }
    auto tenth = texturedSphere();
    tenth->Transform->Position = glm::vec3(0.0f, 0.0f, 100.0f);
    tenth->Transform->RotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    tenth->Transform->RotationAngle = 0.0f;
    spheres.push_back(tenth);
    return spheres;
}

std::shared_ptr<Skybox> Scene::CreateMountainSkybox(const std::shared_ptr<Shader>& skyboxShader) {
    auto skybox = CreateObject<Skybox>(
        MainCamera, skyboxShader,
        std::vector<std::string>{"MountainOutpost/Right.jpg", "MountainOutpost/Left.jpg", "MountainOutpost/Up.jpg",
                                 "MountainOutpost/Down.jpg", "MountainOutpost/Back.jpg", "MountainOutpost/Front.jpg"});
    skybox->Transform->Scale = glm::vec3(2000.0f);
    return skybox;
}

void Scene::FollowCamera(RenderedObject& skybox) const {
    // Reads the sky's own camera, not MainCamera, so a sky given another camera stays centred on
    // that one.
    skybox.Transform->Position = skybox.ObjectCamera->Transform->Position;
    skybox.Transform->RotationAngle =
        WrappedAngle(skybox.Transform->RotationAngle, SceneRenderer->DeltaTime * SkyTurnRate);
}

void Scene::FollowCameraByClock(RenderedObject& skybox) const {
    skybox.Transform->Position = skybox.ObjectCamera->Transform->Position;
    // Sets the angle outright, so it does not depend on earlier frames. At 1300 seconds the
    // product is 6.5, which fmod brings to about 0.217. Update must have run once, because until
    // then the first-frame clock is still 0.
    skybox.Transform->RotationAngle = std::fmod(AnimationSeconds() * SkyTurnRate, TwoPi);
}

// With ground at 40, an eye at 35 or 45 moves to 50 and one at 60 stays. SurfaceHeight returning
// no value leaves the camera alone. Only the position changes here, so the camera's matrices must
// be updated before drawing.
void Scene::LiftCamerasClearOf(const HeightMap& terrain, const std::vector<std::shared_ptr<Camera>>& cameras) {
    for (const auto& camera : cameras) {
        glm::vec3& eye = camera->Transform->Position;
        const std::optional<float> ground = terrain.SurfaceHeight(eye.x, eye.z);
        if (ground && eye.y < *ground + CameraTerrainClearance) eye.y = *ground + CameraTerrainClearance;
    }
}

// 0.1 with a step of -0.3 gives -0.2, returned as about 6.083. Just one turn is added, so a sum
// below -TwoPi stays negative, and results above TwoPi are returned unwrapped.
float WrappedAngle(float angle, float step) {
    const float result = angle + step;
    return result < 0.0f ? result + TwoPi : result;
}

// With this scale and offset, sample 100 lies at height 0.
HeightMapInfo PerlinTerrainInfo(const std::string& path) {
    HeightMapInfo info;
    info.FilePath = path;
    info.Rows = 512;
    info.Columns = 512;
    info.HeightScale = 5.0f;
    info.HeightOffset = -500.0f;
    info.CellSpacing = 1.0f;
    return info;
}

SceneSettings& Scene::Controls() {
    // A flag rather than a test for an empty list, so a scene that declares nothing is not asked
    // again. It is set before the hook runs, so a hook that calls Controls does not recurse. The
    // first call also fixes the defaults, since each control copies its variable's value when
    // added.
    if (!SettingsDeclared) {
        SettingsDeclared = true;
        Settings(SettingsList);
    }
    return SettingsList;
}

const SceneGuide& Scene::GuideText() {
    if (!GuideDeclared) {
        GuideDeclared = true;
        Guide(GuideList);
    }
    return GuideList;
}

// Collects the stage paths of the live shaders, repeats included; ShaderSourceNotes drops the
// repeats and uses the reader below for stages and shared parts alike. Paths are opened relative
// to the working directory.
std::vector<SourceNote> Scene::ShaderFiles() {
    std::vector<std::string> stages;
    for (const Shader* shader : LiveShaders())
        for (const std::string& path : shader->Paths()) stages.push_back(path);
    return ShaderSourceNotes(stages, [](const std::string& path) {
        std::ifstream file(path);
        std::ostringstream text;
        // A file that cannot be opened yields empty text, so it is still listed but contributes no
        // shared parts.
        if (file) text << file.rdbuf();
        return text.str();
    });
}

void Scene::GoTo(const Viewpoint& viewpoint) {
    MainCamera->Transform->Position = viewpoint.Eye;
    const glm::vec3 along = viewpoint.Target - viewpoint.Eye;
    // An eye placed exactly on its target gives no direction, and normalizing a zero vector would
    // put NaN into Front, so the old direction is kept.
    if (glm::dot(along, along) > 0.0f) MainCamera->Front = glm::normalize(along);
    // Rebuilt here so that the new pose holds without waiting for the next Update.
    MainCamera->UpdateMatrices();
}

void Scene::GoToStartView() {
    // The exact pose, not one rebuilt from a target: the start view's picture is a reference.
    MainCamera->Transform->Position = StartEye;
    MainCamera->Front = StartFront;
    MainCamera->UpdateMatrices();
}

// Until this is called, GoToStartView would use the member defaults: the origin, looking along -Z.
void Scene::KeepStartView() {
    StartEye = MainCamera->Transform->Position;
    StartFront = MainCamera->Front;
}
