#version 460 core
// Inward-facing box around the camera; the lookup direction is the box's
// local position turned by the box's own rotation.
layout(location = 0) in vec3 Position;

uniform mat4 PVM;
uniform mat4 Model;

out vec3 Direction;

void main() {
    Direction = mat3(Model) * Position;
    gl_Position = PVM * vec4(Position, 1.0);
}
