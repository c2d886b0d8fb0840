#version 460 core
// Blinn-Phong from the directional light and up to four point lights, a sky
// fill so shaded sides keep their colour, and a rim light on the silhouette;
// optionally the directional light's shadow from a shadow map.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // base colour
uniform sampler2D ImageTexture1;  // optional second texture, blended in when bound
uniform int enableFog;

out vec4 FragColor;

#include "Fog.glsl"
#include "Lighting.glsl"

#include "Shadow.glsl"

void main() {
    vec3 albedo = texture(ImageTexture0, TexCoords).rgb;
    if (textureSize(ImageTexture1, 0).x > 0) albedo = mix(albedo, texture(ImageTexture1, TexCoords).rgb, 0.5);

    vec3 normal = normalize(WorldNormal);
    vec3 viewDir = normalize(CameraPos - WorldPos);
    if (dot(normal, viewDir) < 0.0) normal = -normal;  // flattened or open meshes

    float sunShare = ShadowFactor(WorldPos, normal, normalize(-DirLight.Direction));
    vec3 light = DirectAndPointLight(WorldPos, normal, viewDir, 1.0, sunShare);
    light += Fill(normal, ModelGroundFill, ModelSkyFill);

    vec3 color = albedo * light + RimLight(normal, viewDir);
    if (enableFog == 1) color = Fogged(color, WorldPos, ModelFogDensity);
    FragColor = vec4(color, 1.0);
}
