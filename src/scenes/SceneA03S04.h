#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Scene.h"

class GeometryBuffer;
class HeightMap;
struct HeightMapInfo;
class Rectangle;
class Skybox;
class Sphere;

// What scene 4 shows; Tab steps through them in this order.
enum class DeferredView {
    Forward,   // every object drawn again with its own shader (the default)
    Position,  // G-buffer world positions
    Normals,   // G-buffer normals
    Albedo,    // G-buffer base colours
    Targets,   // the three targets and the depth in a 2 x 2 grid
    Lighting,  // a full-screen lighting pass over the G-buffer
};
inline constexpr int DeferredViewCount = 6;

// Text of the label naming a view.
std::string DeferredViewName(DeferredView view);

// World box shown from black to full colour in the position view (x red, y green, z blue).
struct PositionBox {
    glm::vec3 Min;
    glm::vec3 Max;
};

// The terrain's footprint across, and its heights (as loaded, before
// `position` moves them) from lowest to highest, the top raised to at least
// `top`, so everything standing on or above the ground stays in colour; a
// small margin on every side keeps the extremes off black and full colour.
PositionBox TerrainPositionBox(const std::vector<float>& heights, const HeightMapInfo& info, const glm::vec3& position,
                               float top);

// Deferred rendering: every object is drawn with one shader into a G-buffer
// (three RGBA16F targets and depth), then, by default, forward-rendered to
// the window. Tab shows the G-buffer's targets instead, or lights the scene
// from them in one full-screen pass. A 4 x 4 grid of guns over the terrain,
// lit by the sun and a blue point light.
class SceneA03S04 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;
    void OnTab() override { CycleView(); }
    std::string TabAction() const override { return "next view of the G-buffer, ending with deferred lighting"; }
    // Steps to the next view (Tab), wrapping after the last.
    void CycleView();
    DeferredView CurrentView() const { return static_cast<DeferredView>(ViewIndex); }

    // Material ids the geometry pass stores with each normal.
    static constexpr int NoSurface = 0;        // the sky
    static constexpr int ModelMaterial = 1;    // models lit by the rim shader
    static constexpr int TerrainMaterial = 2;  // the height-map terrain

    // The blue point light's designed place and colour.
    static constexpr glm::vec3 PointLightStart{100.0f, 100.0f, 100.0f};
    static constexpr glm::vec3 PointLightStartColor{0.0f, 0.0f, 1.0f};
    // Radius of the sphere marking the point light, in world units.
    static constexpr float LightMarkerRadius = 4.0f;

    std::shared_ptr<Shader> DeferredShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<GeometryBuffer> GBuffer;
    std::shared_ptr<HeightMap> Terrain;
    // Height file of the terrain; read by Init.
    std::string TerrainFile = "Resources/Textures/Generated/PerlinMap.raw";

    // The views other than forward draw this window-filling quad (not in
    // Objects), which samples the G-buffer's targets and depth on units 0-3.
    std::shared_ptr<Rectangle> ViewQuad;
    std::shared_ptr<Shader> GBufferViewShader;  // position, normals, albedo, grid
    std::shared_ptr<Shader> LightingShader;     // deferred lighting
    int ViewIndex = 0;
    std::shared_ptr<TextLabel> ViewLabel;                  // under the title, in Labels
    std::array<std::shared_ptr<TextLabel>, 4> GridLabels;  // quadrant captions, drawn in the grid view only

    // World box the position view spreads from black to full colour; the
    // terrain's once it has loaded (see TerrainPositionBox).
    PositionBox PositionView{{-100.0f, -100.0f, -100.0f}, {400.0f, 100.0f, 400.0f}};
    // Eye distances shown from white to black in the depth view: from the eye
    // to the far side of the terrain; the sky lies beyond, black.
    static constexpr glm::vec2 DepthViewRange{0.0f, 1000.0f};

    // Settings, written into the point light, the marker and the views every frame.
    glm::vec3 PointLightPosition = PointLightStart;
    glm::vec3 PointLightColor = PointLightStartColor;
    bool ShowLight = false;
    float DepthViewFar = DepthViewRange.y;

    // A small unlit sphere in the point light's colour where the light is;
    // not in Objects (it is no surface of the G-buffer), drawn over every
    // full-window view when ShowLight is on.
    std::shared_ptr<Sphere> LightMarker;
    std::shared_ptr<Shader> LightMarkerShader;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // Draws the view ViewIndex names: the quad's shader and the label's text.
    void ApplyView();
    // The two full-screen shaders, the quad sampling the G-buffer and the labels.
    void BuildViews();
    void RenderGeometryPass();
    void RenderViewQuad();
};
