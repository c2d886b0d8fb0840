// ---- Lighting shared by the lit shaders (models, terrain, deferred lighting) ----
// The lights as the light manager writes them.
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

// Fill from the sky above and the ground below, so sides turned away from
// every light keep their colour; models and terrain have their own pairs.
const vec3 ModelSkyFill = vec3(0.45, 0.48, 0.53);
const vec3 ModelGroundFill = vec3(0.18, 0.16, 0.14);
const vec3 TerrainSkyFill = vec3(0.30, 0.33, 0.38);
const vec3 TerrainGroundFill = vec3(0.12, 0.11, 0.10);

const vec3 RimColor = vec3(0.55, 0.65, 0.8);

// Fog and haze fade to FogColor (Fog.glsl, included before this part).
uniform float ModelFogDensity = 0.0035;  // the models' fog, where a scene turns it on (and may set it)
const float TerrainHazeDensity = 0.0007;  // the terrain's haze, always on

// Blinn-Phong from one light: ambient and diffuse in the light's colour, and
// the highlight weighted by the light's specular strength and the surface's
// shine (1 for the models; the terrain's ground sets it per point).
vec3 Shade(vec3 lightDir, vec3 color, float ambient, float specular, vec3 normal, vec3 viewDir, float shine) {
    float diffuse = max(dot(normal, lightDir), 0.0);
    vec3 halfway = normalize(lightDir + viewDir);
    float highlight = diffuse > 0.0 ? pow(max(dot(normal, halfway), 0.0), Shininess) : 0.0;
    return color * (ambient + diffuse) + color * specular * shine * highlight;
}

// Light reaching worldPos from the sun and the point lights. The sun's
// ambient share always reaches; its direct share is scaled by sunShare (the
// shadow map's verdict, 1 without shadows).
vec3 DirectAndPointLight(vec3 worldPos, vec3 normal, vec3 viewDir, float shine, float sunShare) {
    vec3 sunDir = normalize(-DirLight.Direction);
    vec3 light = DirLight.Color * DirLight.AmbientStrength +
                 sunShare * Shade(sunDir, DirLight.Color, 0.0, DirLight.SpecularStrength, normal, viewDir, shine);
    for (int i = 0; i < min(LightCount, 4); ++i) {
        vec3 toLight = PointLights[i].Position - worldPos;
        float d = length(toLight);
        float falloff = PointLights[i].AttenuationConstant + PointLights[i].AttenuationLinear * d +
                        PointLights[i].AttenuationExponent * d * d;
        float attenuation = falloff > 0.0 ? 1.0 / falloff : 1.0;
        light += attenuation * Shade(toLight / max(d, 1e-4), PointLights[i].Color, PointLights[i].AmbientStrength,
                                     PointLights[i].SpecularStrength, normal, viewDir, shine);
    }
    return light;
}

vec3 Fill(vec3 normal, vec3 groundFill, vec3 skyFill) { return mix(groundFill, skyFill, normal.y * 0.5 + 0.5); }

// The rim light a model's silhouette gets: RimStrength at the edge, falling
// off towards the middle as the power RimPower of how far the surface turns away.
uniform float RimStrength = 0.6;
uniform float RimPower = 3.0;
vec3 RimLight(vec3 normal, vec3 viewDir) {
    float rim = pow(1.0 - max(dot(normal, viewDir), 0.0), RimPower);
    return RimColor * rim * RimStrength;
}

// `color` seen through fog of this density over the distance from the camera to worldPos.
vec3 Fogged(vec3 color, vec3 worldPos, float density) {
    float fog = length(CameraPos - worldPos) * density;
    return mix(color, FogColor, 1.0 - exp(-fog * fog));
}
// ---- end of the shared lighting ----
