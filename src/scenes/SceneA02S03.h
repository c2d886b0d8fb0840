#pragma once

#include <string>
#include <vector>

#include "app/Scene.h"

class Framebuffer;
class HeightMap;
class Model;
class Rectangle;
class Skybox;
class Sphere;

// Render to texture and post-processing: the world is drawn from a fixed
// second camera into a frame buffer whose image is shown, through one of six
// effect shaders, on a window-shaped quad standing in the world; then the
// world is drawn again from the user's camera. Tab cycles the effect.
class SceneA02S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;
    void PrepareFirstFrame() override;
    void OnTab() override { CycleEffect(); }
    std::string TabAction() const override { return "next post-processing effect"; }
    // Steps to the next post-processing effect (Tab). Does nothing when
    // there is no screen quad (the terrain failed to load).
    void CycleEffect();
    // The line naming effect `index` under the title ("Effect 3/6: Greyscale ..."); empty for no effect.
    static std::string EffectName(int index);

    std::shared_ptr<Camera> ScreenCamera;
    std::shared_ptr<Shader> TextureShader;
    std::shared_ptr<Shader> InvertShader;
    std::shared_ptr<Shader> GreyscaleShader;
    std::shared_ptr<Shader> RainShader;
    std::shared_ptr<Shader> ScanlineShader;
    std::shared_ptr<Shader> ChromaticAberrationShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> TerrainShader;
    std::vector<std::shared_ptr<Shader>> Effects;  // plain, invert, greyscale, rain, scan lines, aberration
    int EffectIndex = -1;
    // The effect the scene starts with (the first, the plain copy: Init steps
    // once from before it); under the title no effect line is drawn for it.
    static constexpr int StartEffect = 0;
    // Names the effect under the title while it is not the start effect.
    std::shared_ptr<TextLabel> EffectLabel;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<Framebuffer> ScreenBuffer;
    std::shared_ptr<Rectangle> ScreenQuad;  // not in Objects; empty when the terrain failed to load
    std::shared_ptr<Model> Gun;
    std::shared_ptr<Sphere> Ball;
    std::shared_ptr<HeightMap> Terrain;
    // Height file of the terrain; read by Init.
    std::string TerrainFile = "Resources/Textures/Generated/PerlinMap.raw";

    // Designed strengths of the effects that have one.
    // Base offset of red and blue at the image's centre in the aberration
    // effect, as a share of the image; it breathes by two thirds around it.
    static constexpr float ChromaticAberrationOffset = 0.012f;
    // Dark lines over the image's height in the scan-line effect.
    static constexpr int ScanLineCount = 270;
    // Share of the rain effect's columns where it rains.
    static constexpr float RainColumnShare = 0.5f;
    // Where the off-screen camera starts, before it is lifted clear of the terrain.
    static constexpr glm::vec3 ScreenCameraStart{0.0f, 0.0f, 200.0f};

    // Settings, written into the effect shaders and the off-screen camera every frame.
    float AberrationOffset = ChromaticAberrationOffset;
    int ScanLines = ScanLineCount;
    float RainAmount = RainColumnShare;
    glm::vec3 ScreenCameraPosition = ScreenCameraStart;
    float ScreenCameraTurn = 0.0f;  // radians about the vertical, 0 looking down -z

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // The effects' strengths into their shaders.
    void WriteStrengths();
    // Puts the effect EffectIndex names on the quad.
    void ApplyEffect();
};
