#version 460 core
// The off-screen image as it is.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

// The render target's smaller mip levels are never drawn into, so every
// effect reads level 0 explicitly.
void main() {
    FragColor = vec4(textureLod(ImageTexture0, TexCoords, 0.0).rgb, 1.0);
}
