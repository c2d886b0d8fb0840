#pragma once

#include <glm/glm.hpp>
#include <memory>

class Camera;

// Placement of an object in the world plus the matrices derived from it.
struct TransformState {
    float RotationAngle = 0.0f;                // radians
    glm::vec3 RotationAxis{0.0f, 1.0f, 0.0f};  // normalised when the matrix is built
    glm::vec3 Position{0.0f};
    glm::vec3 Scale{1.0f};
    glm::mat4 ModelMatrix{1.0f};  // as of the latest UpdateMatrices
    glm::mat4 PVM{1.0f};

    // Translate x Rotate x Scale, from the fields; stored matrices untouched.
    glm::mat4 ComputeModel() const;
    // ModelMatrix = ComputeModel(); PVM = Projection x View x ModelMatrix.
    void UpdateMatrices(const Camera& camera);
};

// Anything with a place in the world: cameras and rendered objects.
class Object {
public:
    Object() : Transform(std::make_unique<TransformState>()) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::unique_ptr<TransformState> Transform;
};
