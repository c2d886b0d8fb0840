#version 460 core
// Compute-driven sprite: texture times the tint the vertex stage gives by age;
// transparent texels are dropped so they cost no blending.
in vec2 TexCoord;
in vec4 Tint;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    if (any(greaterThan(abs(TexCoord - 0.5), vec2(0.5)))) discard;  // outside the sprite square
    vec4 texel = texture(ImageTexture0, TexCoord) * Tint;
    if (texel.a < 0.02) discard;
    FragColor = texel;
}
