#version 460 core
// Five ground textures blended by height (grass, dark dirt, light dirt, snow)
// with stone taking over on steep slopes, lit like the other lit objects:
// Blinn-Phong from the directional light and up to four point lights plus a
// sky fill, so slopes facing away from the sun keep their colour; optionally
// the directional light's shadow from a shadow map (ridges shadow the ground
// behind them).
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;
in float Height;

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
uniform sampler2D ImageTexture0;  // grass
uniform sampler2D ImageTexture1;  // dark dirt
uniform sampler2D ImageTexture2;  // light dirt
uniform sampler2D ImageTexture3;  // stone
uniform sampler2D ImageTexture4;  // snow

out vec4 FragColor;

const float Tiling = 48.0;  // texture repeats across the whole grid
const float Shininess = 32.0;
const vec3 SkyFill = vec3(0.30, 0.33, 0.38);
const vec3 GroundFill = vec3(0.12, 0.11, 0.10);
const vec3 HazeColor = vec3(0.62, 0.67, 0.72);
const float HazeDensity = 0.0007;

// Band edges in terrain-space height units.
const vec2 GrassToDirt = vec2(45.0, 85.0);
const vec2 DirtToLightDirt = vec2(100.0, 140.0);
const vec2 LightDirtToSnow = vec2(160.0, 200.0);
// Slopes (1 - normal.y): soil shows through the grass on banks, stone takes
// over on steep ground, and snow holds on steeper ground than soil does.
const vec2 BankSlope = vec2(0.10, 0.22);
const vec2 StoneSlope = vec2(0.30, 0.48);
const float SnowHold = 0.22;

vec3 Sample(sampler2D image, vec2 uv) { return texture(image, uv * Tiling).rgb; }

vec3 Shade(vec3 lightDir, vec3 color, float ambient, float specular, vec3 normal, vec3 viewDir, float shine) {
    float diffuse = max(dot(normal, lightDir), 0.0);
    vec3 halfway = normalize(lightDir + viewDir);
    float highlight = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), Shininess) : 0.0;
    return color * (ambient + diffuse) + color * specular * shine * highlight;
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
// kernel of filtered depth comparisons (each over four texels) softens the
// edge. Together those nine comparisons weigh the 4 x 4 texels around the
// point by (1 - f, 1, 1, f) along each axis (f: the point's fraction between
// texel centres), and each pair of texels along an axis is one filtered
// comparison placed between them so the filter gives the pair's weights: four
// comparisons give the same result as nine.
float ShadowFactor(vec3 worldPos, vec3 normal, vec3 lightDir) {
    if (!ShadowsEnabled) return 1.0;
    float grazing = 1.0 - clamp(dot(normal, lightDir), 0.0, 1.0);
    vec4 clip = LightSpaceMatrix * vec4(worldPos + normal * (ShadowNormalOffset * grazing), 1.0);
    vec3 p = clip.xyz / clip.w * 0.5 + 0.5;
    if (p.z > 1.0) return 1.0;  // beyond the light's far plane
    vec2 size = vec2(textureSize(ShadowMap, 0));
    vec2 texelPos = p.xy * size - 0.5;
    vec2 first = floor(texelPos);
    vec2 f = texelPos - first;
    vec2 weightLow = 2.0 - f;   // texels first - 1 and first: weights 1 - f and 1
    vec2 weightHigh = 1.0 + f;  // texels first + 1 and first + 2: weights 1 and f
    vec2 low = (first - 0.5 + 1.0 / weightLow) / size;
    vec2 high = (first + 1.5 + f / weightHigh) / size;
    float lit = weightLow.x * weightLow.y * texture(ShadowMap, vec3(low.x, low.y, p.z)) +
                weightHigh.x * weightLow.y * texture(ShadowMap, vec3(high.x, low.y, p.z)) +
                weightLow.x * weightHigh.y * texture(ShadowMap, vec3(low.x, high.y, p.z)) +
                weightHigh.x * weightHigh.y * texture(ShadowMap, vec3(high.x, high.y, p.z));
    return lit / 9.0;
}

void main() {
    vec3 normal = normalize(WorldNormal);
    float slope = 1.0 - normal.y;

    // Wobble the band edges with a coarse texture value so they do not follow contour lines.
    float wobble = texture(ImageTexture1, TexCoords * 3.0).r - 0.25;
    float h = Height + wobble * 90.0;

    float toDirt = max(smoothstep(GrassToDirt.x, GrassToDirt.y, h), smoothstep(BankSlope.x, BankSlope.y, slope));
    float toLight = smoothstep(DirtToLightDirt.x, DirtToLightDirt.y, h);
    float toSnow = smoothstep(LightDirtToSnow.x, LightDirtToSnow.y, h);
    vec3 ground = mix(Sample(ImageTexture0, TexCoords), Sample(ImageTexture1, TexCoords), toDirt);
    ground = mix(ground, Sample(ImageTexture2, TexCoords), toLight);
    ground = mix(ground, Sample(ImageTexture4, TexCoords), toSnow);

    float rock = smoothstep(StoneSlope.x + SnowHold * toSnow, StoneSlope.y + SnowHold * toSnow, slope);
    vec3 albedo = mix(ground, Sample(ImageTexture3, TexCoords), rock);
    albedo = mix(albedo, Sample(ImageTexture4, TexCoords), toSnow * rock * 0.5);  // a dusting on high cliffs
    float shine = mix(mix(0.04, 0.5, toSnow), 0.15, rock);  // matte soil, glinting snow

    vec3 viewDir = normalize(CameraPos - WorldPos);
    // The sun's ambient share always reaches; its direct share only where the shadow map lets it.
    vec3 sunDir = normalize(-DirLight.Direction);
    vec3 light = DirLight.Color * DirLight.AmbientStrength +
                 ShadowFactor(WorldPos, normal, sunDir) *
                     Shade(sunDir, DirLight.Color, 0.0, DirLight.SpecularStrength, normal, viewDir, shine);
    for (int i = 0; i < min(LightCount, 4); ++i) {
        vec3 toLight = PointLights[i].Position - WorldPos;
        float d = length(toLight);
        float falloff = PointLights[i].AttenuationConstant + PointLights[i].AttenuationLinear * d +
                        PointLights[i].AttenuationExponent * d * d;
        float attenuation = falloff > 0.0 ? 1.0 / falloff : 1.0;
        light += attenuation * Shade(toLight / max(d, 1e-4), PointLights[i].Color, PointLights[i].AmbientStrength,
                                     PointLights[i].SpecularStrength, normal, viewDir, shine);
    }
    light += mix(GroundFill, SkyFill, normal.y * 0.5 + 0.5);

    vec3 color = albedo * light;
    float haze = length(CameraPos - WorldPos) * HazeDensity;
    color = mix(color, HazeColor, 1.0 - exp(-haze * haze));
    FragColor = vec4(color, 1.0);
}
