#include "core/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {
constexpr float DegToRad = 0.017453292f;
constexpr float Pi = 3.1415927f;
// Front may come this close (radians) to Up or its opposite, never reach it:
// at the pole Front x Up vanishes and the look-at basis degenerates.
constexpr float PoleMargin = 0.001f;

glm::vec3 RotateDirection(const glm::vec3& v, float angle, const glm::vec3& axis) {
    return glm::vec3(glm::rotate(glm::mat4(1.0f), angle, axis) * glm::vec4(v, 0.0f));
}
}  // namespace

void Camera::UpdateMatrices() {
    Projection = glm::perspective(0.3926991f * 2.0f, 1.7777778f, 1.0f, 10000.0f);
    View = glm::lookAt(Transform->Position, Transform->Position + Front, Up);
}

void Camera::Rotate(glm::vec2 offset) {
    const glm::vec3 right = glm::cross(Front, Up);
    const float a = std::acos(std::clamp(glm::dot(Front, Up), -1.0f, 1.0f));

    // Positive steps turn Front towards Up (a shrinks); keep a within
    // [margin, pi - margin] so the view never passes straight up or down.
    float pitch = -offset.y * DegToRad * 0.25f * 0.25f;
    pitch = std::clamp(pitch, -(Pi - PoleMargin - a), a - PoleMargin);

    if (offset.x != 0.0f) Front = RotateDirection(Front, -offset.x * DegToRad * 0.25f, Up);
    if (pitch != 0.0f && glm::dot(right, right) > 0.0f) Front = RotateDirection(Front, pitch, right);
}
