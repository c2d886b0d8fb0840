#version 460 core
// Old monitor: dark scan lines across the image, a bright band rolling down
// the screen, a little noise flicker and darkened corners.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // off-screen image
uniform sampler2D ImageTexture1;  // noise
uniform float Time;
uniform float Lines;  // dark lines over the image's height

out vec4 FragColor;

void main() {
    vec3 color = textureLod(ImageTexture0, TexCoords, 0.0).rgb;

    float line = 0.5 + 0.5 * sin(TexCoords.y * Lines * 6.2831853);
    color *= mix(0.45, 1.0, line);

    float roll = fract(TexCoords.y + Time * 0.25);
    color += vec3(0.08, 0.1, 0.08) * smoothstep(0.9, 1.0, roll);

    float flicker = texture(ImageTexture1, vec2(Time * 0.37, TexCoords.y * 0.5)).r;
    color *= 0.9 + 0.2 * flicker;

    vec2 centred = TexCoords - 0.5;
    color *= 1.0 - dot(centred, centred) * 1.2;
    FragColor = vec4(color, 1.0);
}
