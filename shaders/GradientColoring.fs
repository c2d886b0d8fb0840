#version 460 core
// Colours a greyscale height image like a relief map: deep water through
// shallows, sand, grass, forest and rock up to snow.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;

out vec4 FragColor;

const int StopCount = 8;
const float Levels[StopCount] = float[](0.30, 0.41, 0.45, 0.48, 0.56, 0.63, 0.69, 0.75);
const vec3 Colors[StopCount] = vec3[](vec3(0.03, 0.08, 0.28), vec3(0.10, 0.36, 0.62), vec3(0.86, 0.80, 0.56),
                                      vec3(0.36, 0.62, 0.22), vec3(0.12, 0.38, 0.14), vec3(0.46, 0.38, 0.28),
                                      vec3(0.62, 0.60, 0.58), vec3(0.97, 0.97, 1.00));

void main() {
    float value = texture(ImageTexture0, TexCoords).r;
    vec3 color = Colors[0];
    for (int i = 1; i < StopCount; ++i)
        color = mix(color, Colors[i], smoothstep(Levels[i - 1], Levels[i], value));
    FragColor = vec4(color, 1.0);
}
