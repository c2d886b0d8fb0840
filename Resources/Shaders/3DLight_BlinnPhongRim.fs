#version 460 core
// Blinn-Phong from the directional light and up to four point lights, a sky
// fill so shaded sides keep their colour, and a rim light on the silhouette;
// optionally the directional light's shadow from a shadow map.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;

struct DirectionalLight {
    vec3 Direction;
    vec3 Color;
    float AmbientStrength;
    float SpecularStrength;
};

struct PointLightData {
    vec3 Position;
    vec3 Color;
    float AmbientStrength;
    float SpecularStrength;
    float AttenuationConstant;
    float AttenuationLinear;
    float AttenuationExponent;
};

uniform DirectionalLight DirLight;
uniform PointLightData PointLights[4];
uniform int LightCount;
uniform vec3 CameraPos;
uniform sampler2D ImageTexture0;  // base colour
uniform sampler2D ImageTexture1;  // optional second texture, blended in when bound
uniform int enableFog;

out vec4 FragColor;

const float Shininess = 32.0;
const vec3 SkyFill = vec3(0.45, 0.48, 0.53);
const vec3 GroundFill = vec3(0.18, 0.16, 0.14);
const vec3 RimColor = vec3(0.55, 0.65, 0.8);
const vec3 FogColor = vec3(0.62, 0.67, 0.72);
const float FogDensity = 0.0035;

vec3 Shade(vec3 lightDir, vec3 color, float ambient, float specular, vec3 normal, vec3 viewDir) {
    float diffuse = max(dot(normal, lightDir), 0.0);
    vec3 halfway = normalize(lightDir + viewDir);
    float highlight = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), Shininess) : 0.0;
    return color * (ambient + diffuse) + color * specular * highlight;
}

// ---- Shadow of the directional light, kept apart from the lighting maths ----
// Only a scene that renders a shadow map sets these; elsewhere ShadowsEnabled
// keeps its default (false), ShadowFactor is 1 and nothing is darkened.
uniform bool ShadowsEnabled;
uniform mat4 LightSpaceMatrix;                          // light projection x light view
layout(binding = 8) uniform sampler2DShadow ShadowMap;  // a unit no object texture uses

// World units a look-up moves off the surface where the light grazes it, so
// a slope does not shadow itself between neighbouring depth texels.
const float ShadowNormalOffset = 1.5;

// 1 where the directional light reaches worldPos, 0 in full shadow. A 3 x 3
// kernel of filtered depth comparisons (each over four texels) softens the edge.
float ShadowFactor(vec3 worldPos, vec3 normal, vec3 lightDir) {
    if (!ShadowsEnabled) return 1.0;
    float grazing = 1.0 - clamp(dot(normal, lightDir), 0.0, 1.0);
    vec4 clip = LightSpaceMatrix * vec4(worldPos + normal * (ShadowNormalOffset * grazing), 1.0);
    vec3 p = clip.xyz / clip.w * 0.5 + 0.5;
    if (p.z > 1.0) return 1.0;  // beyond the light's far plane
    vec2 texel = 1.0 / vec2(textureSize(ShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) lit += texture(ShadowMap, vec3(p.xy + vec2(x, y) * texel, p.z));
    return lit / 9.0;
}

void main() {
    vec3 albedo = texture(ImageTexture0, TexCoords).rgb;
    if (textureSize(ImageTexture1, 0).x > 0) albedo = mix(albedo, texture(ImageTexture1, TexCoords).rgb, 0.5);

    vec3 normal = normalize(WorldNormal);
    vec3 viewDir = normalize(CameraPos - WorldPos);
    if (dot(normal, viewDir) < 0.0) normal = -normal;  // flattened or open meshes

    // The sun's ambient share always reaches; its direct share only where the shadow map lets it.
    vec3 sunDir = normalize(-DirLight.Direction);
    vec3 light = DirLight.Color * DirLight.AmbientStrength +
                 ShadowFactor(WorldPos, normal, sunDir) *
                     Shade(sunDir, DirLight.Color, 0.0, DirLight.SpecularStrength, normal, viewDir);
    for (int i = 0; i < min(LightCount, 4); ++i) {
        vec3 toLight = PointLights[i].Position - WorldPos;
        float d = length(toLight);
        float falloff = PointLights[i].AttenuationConstant + PointLights[i].AttenuationLinear * d +
                        PointLights[i].AttenuationExponent * d * d;
        float attenuation = falloff > 0.0 ? 1.0 / falloff : 1.0;
        light += attenuation * Shade(toLight / max(d, 1e-4), PointLights[i].Color, PointLights[i].AmbientStrength,
                                     PointLights[i].SpecularStrength, normal, viewDir);
    }
    light += mix(GroundFill, SkyFill, normal.y * 0.5 + 0.5);

    float rim = pow(1.0 - max(dot(normal, viewDir), 0.0), 3.0);
    vec3 color = albedo * light + RimColor * rim * 0.6;

    if (enableFog == 1) {
        float distanceFog = length(CameraPos - WorldPos) * FogDensity;
        color = mix(color, FogColor, 1.0 - exp(-distanceFog * distanceFog));
    }
    FragColor = vec4(color, 1.0);
}
