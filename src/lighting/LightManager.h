#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

class Shader;

struct DirectionalLight {
    glm::vec3 Direction{-1.0f, -1.0f, 0.0f};  // not normalised
    glm::vec3 Color{1.0f, 1.0f, 1.0f};
    float AmbientStrength = 0.02f;
    float SpecularStrength = 1.0f;

    bool operator==(const DirectionalLight&) const = default;
};

struct PointLight {
    glm::vec3 Position{0.0f};
    glm::vec3 Color{0.0f};
    float AmbientStrength = 0.0f;
    float SpecularStrength = 0.0f;
    float AttenuationConstant = 0.0f;
    float AttenuationLinear = 0.0f;
    float AttenuationExponent = 0.0f;

    bool operator==(const PointLight&) const = default;
};

// One directional light and up to four point lights, written into the
// lighting uniforms of every registered (weakly held) shader.
class LightManager {
public:
    static constexpr int MaxPointLights = 4;

    // Registers a shader once; released shaders stay in the list and are skipped.
    void AddShader(const std::weak_ptr<Shader>& shader);
    // Called every frame. Writes the lights into every live registered
    // shader when they differ from what was written last (scenes change the
    // public members directly, so the values are compared), and into the
    // shaders registered since the last call in any case.
    void UpdateShaders();
    void UploadLights(Shader& shader) const;
    // Slot 0-3 of the new light, or -1 when all four are taken.
    int AddPointLight(const glm::vec3& position, const glm::vec3& color, float ambientStrength, float specularStrength);
    // Look-at from 2000 units back along the light's travel towards the origin.
    glm::mat4 GetLightView(const glm::vec3& direction) const;

    int LightCount = 0;
    DirectionalLight DirLight;
    std::array<std::unique_ptr<PointLight>, MaxPointLights> PointLights;
    std::vector<std::weak_ptr<Shader>> Shaders;

private:
    struct LightValues {
        int LightCount = 0;
        DirectionalLight DirLight;
        std::array<std::optional<PointLight>, MaxPointLights> PointLights;

        bool operator==(const LightValues&) const = default;
    };
    LightValues Current() const;

    LightValues Written;        // the values the first WrittenShaders entries of Shaders hold
    size_t WrittenShaders = 0;  // entries are only ever appended, so a count marks the new ones
};
