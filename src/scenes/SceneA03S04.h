#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "app/Scene.h"

class GeometryBuffer;
class HeightMap;
class Rectangle;
class Skybox;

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
    // Steps to the next view (Tab), wrapping after the last.
    void CycleView();
    DeferredView CurrentView() const { return static_cast<DeferredView>(ViewIndex); }

    // Material ids the geometry pass stores with each normal (0: no surface).
    static constexpr int ModelMaterial = 1;    // models lit by the rim shader
    static constexpr int TerrainMaterial = 2;  // the height-map terrain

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
    std::shared_ptr<TextLabel> ViewLabel;                 // under the title, in Labels
    std::array<std::shared_ptr<TextLabel>, 4> GridLabels;  // quadrant captions, drawn in the grid view only

    // World positions shown from black to full colour in the position view:
    // the terrain's footprint across, and from its valleys to above the guns.
    static constexpr glm::vec3 PositionViewMin{-156.0f, -220.0f, -156.0f};
    static constexpr glm::vec3 PositionViewMax{356.0f, 60.0f, 356.0f};
    // Eye distances shown from white to black in the depth view: from the eye
    // to the far side of the terrain; the sky lies beyond, black.
    static constexpr glm::vec2 DepthViewRange{0.0f, 500.0f};

private:
    // The two full-screen shaders, the quad sampling the G-buffer and the labels.
    void BuildViews();
    void RenderGeometryPass();
};
