#version 460 core
// Samples the volume texture at the object-space position, so the pattern
// runs through the model as if carved from a striped or checkered block.
in vec3 ObjectPos;

uniform sampler3D ImageTexture0;
uniform float Scaler;  // scrolls the pattern upwards over time (0 when never set)

out vec4 FragColor;

void main() {
    vec3 coord = ObjectPos + vec3(0.0, Scaler, 0.0);
    FragColor = vec4(texture(ImageTexture0, coord).rgb, 1.0);
}
