#pragma once

#include <optional>
#include <vector>

#include "app/Scene.h"

class Cube;
class Model;
class Pyramid;
class Skybox;
class Sphere;

// Test bench: lit spheres, light-marker cubes, the gun, texture-mixing shapes
// and labels that scroll (marquees) and pulse ("Bouncy").
class SceneTesting : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> RedShader;
    std::shared_ptr<Shader> BlueShader;
    std::shared_ptr<Shader> MixShader;
    std::shared_ptr<Model> Gun;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<Cube> BlueCube;
    std::shared_ptr<Cube> RedCube;
    std::shared_ptr<Pyramid> MixPyramid;
    std::shared_ptr<Sphere> TenthSphere;
    std::vector<std::shared_ptr<Sphere>> Spheres;
    std::shared_ptr<TextLabel> EditCaption;
    std::shared_ptr<TextLabel> BouncyLabel;
    std::shared_ptr<TextLabel> HoverCaption;
    std::shared_ptr<TextLabel> LeftMarquee;
    std::shared_ptr<TextLabel> RightMarquee;

    // The settings: how fast the label effects (marquees, "Bouncy") run, as
    // a multiple of the designed speed, and a pause that holds every
    // animation where it is (resuming catches up with the clock).
    float LabelSpeed = 1.0f;
    bool Paused = false;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // The animations run on this clock: the frame clock, held while paused.
    float AnimationClock = 0.0f;
    // The frame clock just before the first frame and the turning objects'
    // angles then (the spheres, then the red cube, the blue cube and the
    // gun): they turn at 60 degrees a second of the animation clock from
    // there, so the same clock always shows the same picture.
    std::optional<float> TurnClockStart;
    std::vector<float> TurnStartAngles;
};

// The per-frame label animation, as plain maths.
struct BouncyPlacement {
    glm::vec2 Scale;
    glm::vec2 Position;  // keeps the label's centre on (-700, 400)
};
// `bounds` is the label's extent as measured at its latest draw.
BouncyPlacement PlaceBouncy(float time, const glm::vec4& bounds);
// Phase of the right marquee (rises) and the left one (falls), both in [0, 1).
float RightMarqueePhase(float time);
float LeftMarqueePhase(float time);
