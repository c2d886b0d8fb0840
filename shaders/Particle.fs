#version 460 core
// Sprite lit by the system's texture. The texel colour is treated as light:
// rescaled to full brightness, so faint edges glow in their hue instead of
// darkening, while the texture's alpha (softened) decides coverage. Many
// overlapping sprites then build up like added light. Flame sprites take
// their hue mostly from the tint (the colour for their height), so the
// base glows yellow-white and the top red whatever the texture's own hue.
flat in vec4 Sprite;  // xy: screen direction of the sprite's right axis; z: level of detail
flat in vec4 Tint;

uniform sampler2D ImageTexture0;
uniform float FlameHeight;  // > 0 for fire

out vec4 FragColor;

void main() {
    // The sprite's own texture coordinates: the point square turned to the sprite's axes.
    vec2 q = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    vec2 TexCoord = 0.5 + 0.5 * vec2(dot(q, Sprite.xy), dot(q, vec2(-Sprite.y, Sprite.x)));
    if (any(greaterThan(abs(TexCoord - 0.5), vec2(0.5)))) discard;  // outside the sprite square
    vec4 sampled = textureLod(ImageTexture0, TexCoord, Sprite.z + 0.75);  // a slightly blurred level: soft sprites
    float alpha = sampled.a * Tint.a * 0.6;
    if (alpha < 0.001) discard;  // too faint to show even where hundreds of sprites overlap
    vec3 light = sampled.rgb / max(max(max(sampled.r, sampled.g), sampled.b), 1e-3);
    vec3 colour = FlameHeight > 0.0 ? Tint.rgb * (0.7 + 0.3 * light) : light * Tint.rgb;
    FragColor = vec4(colour / max(max(max(colour.r, colour.g), colour.b), 1e-3), alpha);
}
