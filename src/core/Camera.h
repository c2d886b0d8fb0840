#pragma once

#include <glm/glm.hpp>

#include "core/Object.h"

// Free-fly camera: the eye is Transform->Position, the view follows Front.
class Camera : public Object {
public:
    glm::vec3 Front{0.0f, 0.0f, -1.0f};
    glm::vec3 Up{0.0f, 1.0f, 0.0f};
    glm::mat4 View{1.0f};
    glm::mat4 Projection{1.0f};

    // 45 degree vertical field of view, 16:9, near 1, far 10000; look-at from Position along Front.
    void UpdateMatrices();
    // Turns Front by a cursor displacement in pixels: 0.25 deg/px yaw, 0.0625 deg/px pitch.
    void Rotate(glm::vec2 offset);
};
