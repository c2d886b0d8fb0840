#version 460 core
// Compute-driven sprite: texture times the tint the vertex stage gives by age;
// transparent texels are dropped so they cost no blending. A flake only a
// few pixels across cannot show its arms: sampled from a small mip level its
// coverage averages out to a faint smudge, so the coverage is raised with the
// level (by the gain the geometry stage works out per sprite) and the flake
// reads as a small white star of light.
flat in vec4 Sprite;  // xy: screen direction of the sprite's right axis; z: level of detail; w: coverage gain
flat in vec4 Tint;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    // The sprite's own texture coordinates: the point square turned to the sprite's axes.
    vec2 q = vec2(2.0 * gl_PointCoord.x - 1.0, 1.0 - 2.0 * gl_PointCoord.y);
    vec2 TexCoord = 0.5 + 0.5 * vec2(dot(q, Sprite.xy), dot(q, vec2(-Sprite.y, Sprite.x)));
    if (any(greaterThan(abs(TexCoord - 0.5), vec2(0.5)))) discard;  // outside the sprite square
    vec4 texel = textureLod(ImageTexture0, TexCoord, Sprite.z) * Tint;
    texel.a = min(texel.a * Sprite.w, Tint.a);
    if (texel.a < 0.02) discard;
    FragColor = texel;
}
