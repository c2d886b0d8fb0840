#version 460 core
// Compute-driven sprite: texture times the tint the vertex stage gives by age;
// transparent texels are dropped so they cost no blending. A flake only a
// few pixels across cannot show its arms: sampled from a small mip level its
// coverage averages out to a faint smudge, so the coverage is raised with the
// level and the flake reads as a small white star of light.
in vec2 TexCoord;
in vec4 Tint;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    if (any(greaterThan(abs(TexCoord - 0.5), vec2(0.5)))) discard;  // outside the sprite square
    vec4 texel = texture(ImageTexture0, TexCoord) * Tint;
    float level = textureQueryLod(ImageTexture0, TexCoord).x;
    texel.a = min(texel.a * (1.0 + 0.5 * max(level - 2.0, 0.0)), Tint.a);
    if (texel.a < 0.02) discard;
    FragColor = texel;
}
