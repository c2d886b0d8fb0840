#version 460 core
// Luminance of the off-screen image (Rec. 709 weights).
in vec2 TexCoords;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    float luminance = dot(textureLod(ImageTexture0, TexCoords, 0.0).rgb, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(vec3(luminance), 1.0);
}
