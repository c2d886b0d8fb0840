#version 460 core
// Inward-facing box kept around the camera. The lookup direction is the ray
// from the eye through the vertex, taken back into the box's own frame: the
// sky turns with the box and stays at infinity even for an eye that is not at
// the box's centre (the frame-buffer scene's second camera).
layout(location = 0) in vec3 Position;

uniform mat4 PVM;
uniform mat4 Model;
uniform vec3 CameraPos;

out vec3 Direction;

void main() {
    vec3 worldPos = vec3(Model * vec4(Position, 1.0));
    Direction = inverse(mat3(Model)) * (worldPos - CameraPos);
    gl_Position = PVM * vec4(Position, 1.0);
}
