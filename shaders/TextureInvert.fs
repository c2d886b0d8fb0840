#version 460 core
// Colour negative of the off-screen image.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    FragColor = vec4(1.0 - textureLod(ImageTexture0, TexCoords, 0.0).rgb, 1.0);
}
