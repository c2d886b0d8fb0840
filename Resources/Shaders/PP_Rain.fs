#version 460 core
// Rain on a window: falling streaks from the noise texture bend the image
// behind them and catch a little light; the scene is dimmed and cooled.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;                     // off-screen image
layout(binding = 1) uniform sampler2D ImageTexture1;  // noise; nothing else sets this sampler
uniform float Time;

out vec4 FragColor;

// Streak strength 0..1 of one rain layer: the noise stretched along y and
// scrolled down, kept only where it is strong.
float Streaks(vec2 uv, float columns, float speed, float seed) {
    vec2 p = vec2(uv.x * columns + seed, uv.y * 0.35 + Time * speed + seed);
    float n = texture(ImageTexture1, p).r;
    return smoothstep(0.62, 0.8, n);
}

void main() {
    float near = Streaks(TexCoords, 7.0, 0.55, 0.0);
    float far = Streaks(TexCoords, 19.0, 0.9, 0.37);
    float rain = max(near, far * 0.6);

    vec2 bend = vec2((near - far) * 0.012, near * 0.02);
    vec3 scene = textureLod(ImageTexture0, TexCoords + bend, 0.0).rgb;
    scene = mix(scene, scene * vec3(0.75, 0.82, 0.95), 0.6);  // overcast
    vec3 color = scene + vec3(0.55, 0.6, 0.7) * rain * 0.45;
    FragColor = vec4(color, 1.0);
}
