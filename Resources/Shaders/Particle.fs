#version 460 core
// Sprite lit by the system's texture. The texel colour is treated as light:
// rescaled to full brightness, so faint edges glow in their hue instead of
// darkening, while the texture's alpha (softened) decides coverage. Many
// overlapping sprites then build up like added light.
in vec2 TexCoord;
in vec4 Tint;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    if (any(greaterThan(abs(TexCoord - 0.5), vec2(0.5)))) discard;  // outside the sprite square
    vec4 texel = texture(ImageTexture0, TexCoord, 0.75) * Tint;  // a slightly blurred level: soft sprites
    float alpha = texel.a * 0.6;
    if (alpha < 0.02) discard;  // transparent texels cost no blending
    float peak = max(max(texel.r, texel.g), texel.b);
    FragColor = vec4(texel.rgb / max(peak, 1e-3), alpha);
}
