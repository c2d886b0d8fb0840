#version 460 core
in vec3 Direction;

uniform samplerCube ImageTexture0;
uniform int enableFog;

out vec4 FragColor;

#include "Fog.glsl"

void main() {
    vec3 direction = normalize(Direction);
    vec3 sky = texture(ImageTexture0, direction).rgb;
    if (enableFog == 1) {
        // Haze thickest at and below the horizon, thinning towards the zenith.
        float haze = 1.0 - smoothstep(-0.05, 0.6, direction.y);
        sky = mix(sky, FogColor, 0.35 + 0.6 * haze);
    }
    FragColor = vec4(sky, 1.0);
}
