#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "app/Scene.h"

class DepthInset;
class HeightMap;
class Model;
class ShadowMap;
class Skybox;

// Shadow mapping: each frame a depth pass of the gun and terrain from the
// directional light into a shadow map, then the normal lit pass, in which the
// rim and terrain shaders darken what the depth pass saw something in front of.
// The terrain is shaded deferred (Scene::ShadeTerrainDeferred), its shading
// program given the same shadow uniforms.
class SceneA03S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void PrepareFirstFrame() override;
    void Render() override;

    // Orthographic light projection enclosing the gun and the whole terrain
    // as seen from the light's eye, for the designed light direction.
    static glm::mat4 LightProjection();
    // The same, fitted to the terrain's box and the gun's reach as seen
    // through `lightView` (any light direction): the smallest box around
    // them in the light's view, a few units larger all round, turned a
    // quarter so its longer side lies along the map's width.
    static glm::mat4 LightProjection(const glm::mat4& lightView);
    // The direction a sun at `azimuth` (radians around the vertical, 0 from
    // +x, a quarter turn from +z) and `elevation` (radians above the horizon)
    // shines in, normalised.
    static glm::vec3 LightDirection(float azimuth, float elevation);
    // Texels down a shadow map `width` texels across: the window's shape.
    static int ShadowMapHeightFor(int width) { return width * DesignedShadowMapHeight / DesignedShadowMapWidth; }

    // Texture unit the lit shaders read the shadow map from; the objects'
    // own textures take units 0 to 4.
    static constexpr unsigned ShadowMapUnit = 8;

    // Depth-pass slope-scaled offset: pushes each depth back by this many times
    // its slope across a texel, plus a few depth steps, so lit surfaces do not
    // shadow themselves (acne) while shadows stay attached to their casters.
    static constexpr float DepthSlopeBias = 2.0f;
    static constexpr float DepthUnitsBias = 4.0f;
    // World units the lit pass moves a look-up off a surface the light
    // grazes; the default of "ShadowNormalOffset" in Shadow.glsl.
    static constexpr float ShadowNormalOffset = 1.5f;
    // The designed sun: from +x, 45 degrees up (the light manager's (-1, -1, 0)).
    static constexpr float DesignedLightAzimuth = 0.0f;
    static constexpr float DesignedLightElevation = Pi / 4.0f;
    // The designed shadow map: one texel per window pixel.
    static constexpr int DesignedShadowMapWidth = 1920;
    static constexpr int DesignedShadowMapHeight = 1080;
    // Where "Show shadow map" draws the map: the bottom right corner, clear of
    // the panel (top left) and the title (bottom left), in window pixels.
    static constexpr int InsetWidth = 480, InsetMargin = 16;

    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> TerrainShader;
    std::shared_ptr<Shader> ShadowShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<ShadowMap> Shadows;  // rebuilt when "Shadow map size" changes
    std::shared_ptr<DepthInset> Inset;   // made the first time the map is shown
    std::shared_ptr<Model> Gun;
    glm::mat4 LightSpaceMatrix{1.0f};
    std::shared_ptr<HeightMap> Terrain;
    // Height file of the terrain; read by Init.
    std::string TerrainFile = "Resources/Textures/Generated/PerlinMap.raw";

    // The settings (see Settings), at their designed values.
    bool ShadowsOn = true;
    bool ShowShadowMap = false;
    bool FilteredShadows = true;
    float SlopeBias = DepthSlopeBias;
    float NormalOffset = ShadowNormalOffset;
    float LightAzimuth = DesignedLightAzimuth;
    float LightElevation = DesignedLightElevation;
    int ShadowMapSize = DesignedShadowMapWidth;
    // "Light view": the lit pass drawn from the light, through the shadow
    // map's volume (its view and orthographic projection), lit as usual and
    // without the sky, so the learner sees what the volume encloses.
    bool LightView = false;
    // The camera of the light view: the light's view and projection.
    std::shared_ptr<Camera> LightCamera;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // Sun direction and light-space matrix from the light settings.
    void AimSun();
    // Where the sun's ray through the gun's centre meets the terrain; none
    // without terrain or when the ray leaves it first.
    std::optional<glm::vec3> GunShadowPoint() const;
    // `eye`, raised where needed to stand well clear of the terrain under it.
    glm::vec3 ClearOfTerrain(glm::vec3 eye) const;
    // The light manager's direction when the scene was built: the designed one.
    glm::vec3 DesignedLightDirection{0.0f};
};
