#version 460 core
// The sky: the cube map in the view direction, fading into the fog colour towards the horizon when fog is on.
in vec3 Direction;

uniform samplerCube ImageTexture0;
uniform int enableFog;
// The scene's fog density over the designed one: thins or thickens the haze.
uniform float FogStrength = 1.0;

out vec4 FragColor;

#include "Fog.glsl"

void main() {
    vec3 direction = normalize(Direction);
    vec3 sky = texture(ImageTexture0, direction).rgb;
    if (enableFog == 1) {
        // Haze thickest at and below the horizon, thinning towards the zenith.
        float haze = 1.0 - smoothstep(-0.05, 0.6, direction.y);
        sky = mix(sky, FogColor, min((0.35 + 0.6 * haze) * FogStrength, 1.0));
    }
    FragColor = vec4(sky, 1.0);
}
