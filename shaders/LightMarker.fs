#version 460 core
// Marks where a light stands: a ball in the light's colour, unlit by the
// scene, full colour where it faces the eye and dimmer towards its outline
// so it reads as round.
in vec3 WorldPos;
in vec3 WorldNormal;

uniform vec3 CameraPos;
uniform vec3 Color;

out vec4 FragColor;

void main() {
    float facing = max(dot(normalize(WorldNormal), normalize(CameraPos - WorldPos)), 0.0);
    FragColor = vec4(Color * mix(0.5, 1.0, facing), 1.0);
}
