#version 460 core
// Rain on a window: thin streaks run down the image in random columns, bend
// the picture behind them and catch a little light; the scene is dimmed and
// cooled. The noise texture gives each column its phase, speed and whether
// it rains there at all.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;                     // off-screen image
layout(binding = 1) uniform sampler2D ImageTexture1;  // noise; nothing else sets this sampler
uniform float Time;
uniform float Amount;  // share of the columns where it rains

out vec4 FragColor;

// Streak strength 0..1 of one layer of `columns` rain columns.
float Streaks(vec2 uv, float columns, float speed, float seed) {
    float column = floor(uv.x * columns);
    vec2 cell = vec2(column / columns, seed);
    float phase = texture(ImageTexture1, cell).r * 7.0;
    float rate = 0.7 + 0.6 * texture(ImageTexture1, cell + vec2(0.5, 0.25)).r;
    float raining = step(1.0 - Amount, texture(ImageTexture1, cell + vec2(0.13, 0.61)).r);

    // Bright head at the bottom, fading tail above it; moves down with time.
    float along = fract(uv.y * 1.5 + Time * speed * rate + phase);
    float streak = smoothstep(0.0, 0.015, along) * smoothstep(0.22, 0.0, along);
    float across = 1.0 - abs(fract(uv.x * columns) - 0.5) * 2.0;
    return raining * streak * smoothstep(0.2, 0.8, across);
}

void main() {
    float near = Streaks(TexCoords, 70.0, 0.9, 0.1);
    float far = Streaks(TexCoords, 150.0, 1.3, 0.6);

    vec2 bend = vec2((near - far) * 0.006, near * 0.01);
    vec3 scene = textureLod(ImageTexture0, TexCoords + bend, 0.0).rgb;
    scene = mix(scene, scene * vec3(0.72, 0.8, 0.95), 0.7);  // overcast
    vec3 color = scene + vec3(0.6, 0.65, 0.75) * (near * 0.5 + far * 0.3);
    FragColor = vec4(color, 1.0);
}
