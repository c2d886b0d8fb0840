/*
 * Composes matrices that apply right to left: a point is scaled, rotated, then moved. The camera's
 * own matrices must already be up to date.
 */
#include "core/Object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/Camera.h"

glm::mat4 TransformState::ComputeModel() const {
    const glm::mat4 identity(1.0f);
    return glm::translate(identity, Position) * glm::rotate(identity, RotationAngle, RotationAxis) *
           glm::scale(identity, Scale);
}

void TransformState::UpdateMatrices(const Camera& camera) {
    ModelMatrix = ComputeModel();
    PVM = camera.Projection * camera.View * ModelMatrix;
}
