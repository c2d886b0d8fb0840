/*
 * Keeps the light uniforms of the registered shaders in step with the public light members.
 * UpdateShaders takes a snapshot through Current, compares it with the last one written, and
 * uploads to all shaders after a change or just to newly added ones otherwise. AddPointLight fills
 * the slots that both the snapshot and the upload read.
 */
#include "lighting/LightManager.h"

#include <GL/glew.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "gpu/GlState.h"
#include "gpu/Shader.h"

void LightManager::AddShader(const std::weak_ptr<Shader>& shader) {
    const std::shared_ptr<Shader> candidate = shader.lock();
    for (const auto& entry : Shaders) {
        // Only live shaders are compared, since expired entries all lock to null and would match
        // an expired candidate.
        if (const std::shared_ptr<Shader> alive = entry.lock(); alive && alive == candidate) return;
    }
    Shaders.push_back(shader);
}

LightManager::LightValues LightManager::Current() const {
    LightValues values;
    values.LightCount = LightCount;
    values.DirLight = DirLight;
    // Copies the values rather than the pointers, so an edit made through a pointer shows up as a
    // difference. An empty slot stays nullopt, which makes adding or removing a light a change as
    // well.
    for (size_t i = 0; i < PointLights.size(); ++i)
        if (PointLights[i]) values.PointLights[i] = *PointLights[i];
    return values;
}

void LightManager::UpdateShaders() {
    LightValues now = Current();
    const bool changed = now != Written;
    // With five shaders, three of them written before, unchanged lights go to entries 3 and 4
    // only; changed lights go to all five.
    for (size_t i = changed ? 0 : WrittenShaders; i < Shaders.size(); ++i) {
        if (const std::shared_ptr<Shader> shader = Shaders[i].lock()) UploadLights(*shader);
    }
    Written = std::move(now);
    WrittenShaders = Shaders.size();
}

void LightManager::UploadLights(Shader& shader) const {
    shader.Use();
    shader.SetVec3("DirLight.Direction", DirLight.Direction);
    shader.SetVec3("DirLight.Color", DirLight.Color);
    shader.SetFloat("DirLight.AmbientStrength", DirLight.AmbientStrength);
    shader.SetFloat("DirLight.SpecularStrength", DirLight.SpecularStrength);
    for (int i = 0; i < MaxPointLights; ++i) {
        const PointLight* light = PointLights[static_cast<size_t>(i)].get();
        if (!light) continue;
        // The bracket stays open here and each name below closes it, as in
        // "PointLights[0].Position".
        const std::string prefix = "PointLights[" + std::to_string(i);
        shader.SetInt("LightCount", LightCount);
        shader.SetVec3(prefix + "].Position", light->Position);
        shader.SetVec3(prefix + "].Color", light->Color);
        shader.SetFloat(prefix + "].AmbientStrength", light->AmbientStrength);
        shader.SetFloat(prefix + "].SpecularStrength", light->SpecularStrength);
        shader.SetFloat(prefix + "].AttenuationConstant", light->AttenuationConstant);
        shader.SetFloat(prefix + "].AttenuationLinear", light->AttenuationLinear);
        shader.SetFloat(prefix + "].AttenuationExponent", light->AttenuationExponent);
    }
    // No program is in use afterwards, so a caller must select its own again before drawing.
    GlState::UseProgram(0);
}

int LightManager::AddPointLight(const glm::vec3& position, const glm::vec3& color, float ambientStrength,
                                float specularStrength) {
    for (int i = 0; i < MaxPointLights; ++i) {
        auto& slot = PointLights[static_cast<size_t>(i)];
        if (slot) continue;
        // Takes the lowest free slot. The attenuation terms stay 0 until the caller sets them
        // through PointLights at the returned index.
        slot = std::make_unique<PointLight>();
        slot->Position = position;
        slot->Color = color;
        slot->AmbientStrength = ambientStrength;
        slot->SpecularStrength = specularStrength;
        ++LightCount;
        return i;
    }
    return -1;
}

glm::mat4 LightManager::GetLightView(const glm::vec3& direction) const {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Direction (-1, -1, 0) has length 1.414 and puts the eye at about (1414, 1414, 0). A zero
    // direction would divide by zero, and a vertical one is parallel to the up vector, leaving
    // lookAt no sideways axis.
    const glm::vec3 eye = direction / length * -2000.0f;
    return glm::lookAt(eye, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}
