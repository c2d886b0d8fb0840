#version 460 core
// Deferred lighting: one full-screen pass that lights every pixel the
// geometry pass covered, from the G-buffer alone, with the scene's
// directional and point lights. Surfaces come out as the forward shaders
// draw them: models as "3DLight_BlinnPhongRim.fs" (without its fog, which
// this scene leaves off), the terrain as "Terrain.fs". Pixels without a
// surface (the sky) are left to the sky box drawn before this pass.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // G-buffer world position (xyz)
uniform sampler2D ImageTexture1;  // G-buffer world normal (xyz), material (w)
uniform sampler2D ImageTexture2;  // G-buffer base colour (rgb), specular weight (a)
uniform sampler2D ImageTexture3;  // G-buffer depth

// ---- A copy of the rim shader's lights and Shade(); must match
// "3DLight_BlinnPhongRim.fs". ----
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

const float Shininess = 32.0;

vec3 Shade(vec3 lightDir, vec3 color, float ambient, float specular, vec3 normal, vec3 viewDir) {
    float diffuse = max(dot(normal, lightDir), 0.0);
    vec3 halfway = normalize(lightDir + viewDir);
    float highlight = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), Shininess) : 0.0;
    return color * (ambient + diffuse) + color * specular * highlight;
}
// ---- end of the copy ----

// Per-material constants of the forward shaders; must match them.
const int ModelMaterial = 1;    // "3DLight_BlinnPhongRim.fs"
const int TerrainMaterial = 2;  // "Terrain.fs"
const vec3 ModelSkyFill = vec3(0.45, 0.48, 0.53);
const vec3 ModelGroundFill = vec3(0.18, 0.16, 0.14);
const vec3 RimColor = vec3(0.55, 0.65, 0.8);
const vec3 TerrainSkyFill = vec3(0.30, 0.33, 0.38);
const vec3 TerrainGroundFill = vec3(0.12, 0.11, 0.10);
const vec3 HazeColor = vec3(0.62, 0.67, 0.72);
const float HazeDensity = 0.0007;

out vec4 FragColor;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 normalAndMaterial = texelFetch(ImageTexture1, texel, 0);
    int material = int(normalAndMaterial.w + 0.5);
    if (material == 0) discard;

    vec3 worldPos = texelFetch(ImageTexture0, texel, 0).xyz;
    vec4 albedo = texelFetch(ImageTexture2, texel, 0);
    bool model = material == ModelMaterial;
    // The terrain's specular highlight is weighted by its ground (matte soil, glinting snow).
    float shine = albedo.a;

    vec3 normal = normalize(normalAndMaterial.xyz);
    vec3 viewDir = normalize(CameraPos - worldPos);
    if (model && dot(normal, viewDir) < 0.0) normal = -normal;  // flattened or open meshes

    vec3 light = Shade(normalize(-DirLight.Direction), DirLight.Color, DirLight.AmbientStrength,
                       DirLight.SpecularStrength * shine, normal, viewDir);
    for (int i = 0; i < min(LightCount, 4); ++i) {
        vec3 toLight = PointLights[i].Position - worldPos;
        float d = length(toLight);
        float falloff = PointLights[i].AttenuationConstant + PointLights[i].AttenuationLinear * d +
                        PointLights[i].AttenuationExponent * d * d;
        float attenuation = falloff > 0.0 ? 1.0 / falloff : 1.0;
        light += attenuation * Shade(toLight / max(d, 1e-4), PointLights[i].Color, PointLights[i].AmbientStrength,
                                     PointLights[i].SpecularStrength * shine, normal, viewDir);
    }
    light += model ? mix(ModelGroundFill, ModelSkyFill, normal.y * 0.5 + 0.5)
                   : mix(TerrainGroundFill, TerrainSkyFill, normal.y * 0.5 + 0.5);

    vec3 color = albedo.rgb * light;
    if (model) {
        float rim = pow(1.0 - max(dot(normal, viewDir), 0.0), 3.0);
        color += RimColor * rim * 0.6;
    } else {
        float haze = length(CameraPos - worldPos) * HazeDensity;
        color = mix(color, HazeColor, 1.0 - exp(-haze * haze));
    }
    FragColor = vec4(color, 1.0);
    // The scene's depth, so the labels drawn afterwards sort as over the forward picture.
    gl_FragDepth = texelFetch(ImageTexture3, texel, 0).r;
}
