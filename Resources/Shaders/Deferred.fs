#version 460 core
// Writes the G-buffer: world position, world normal with the surface's
// material, and base colour with its specular weight, one per colour
// attachment. The G-buffer views show them; the deferred lighting pass
// ("DeferredLighting.fs") lights them.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;
in float Height;

// A lit model's base colour is unit 0; the terrain's five ground textures
// are units 0-4 (grass, dark dirt, light dirt, stone, snow).
uniform sampler2D ImageTexture0;
uniform sampler2D ImageTexture1;
uniform sampler2D ImageTexture2;
uniform sampler2D ImageTexture3;
uniform sampler2D ImageTexture4;
uniform int Material;  // 0: no surface (the sky), 1: a model lit by the rim shader, 2: the terrain

layout(location = 0) out vec4 GPosition;  // xyz world position, w 1 where there is geometry
layout(location = 1) out vec4 GNormal;    // xyz unit world normal; w the material, 0 where there is no surface
layout(location = 2) out vec4 GAlbedo;    // rgb base colour, a weight of the specular highlight

const int NoSurface = 0;
const int TerrainMaterial = 2;

// ---- Terrain ground: a copy of Terrain.fs's blend, and must match it. ----
const float Tiling = 48.0;
const vec2 GrassToDirt = vec2(45.0, 85.0);
const vec2 DirtToLightDirt = vec2(100.0, 140.0);
const vec2 LightDirtToSnow = vec2(160.0, 200.0);
const vec2 BankSlope = vec2(0.10, 0.22);
const vec2 StoneSlope = vec2(0.30, 0.48);
const float SnowHold = 0.22;

vec3 Sample(sampler2D image, vec2 uv) { return texture(image, uv * Tiling).rgb; }

// Ground colour (rgb) and shine (a) at this point of the terrain.
vec4 TerrainGround(vec3 normal) {
    float slope = 1.0 - normal.y;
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
    albedo = mix(albedo, Sample(ImageTexture4, TexCoords), toSnow * rock * 0.5);
    float shine = mix(mix(0.04, 0.5, toSnow), 0.15, rock);
    return vec4(albedo, shine);
}
// ---- end of the copy ----

void main() {
    GPosition = vec4(WorldPos, 1.0);
    // The sky has no surface to light, and no normals or 2D colour texture:
    // unit 0 then still holds a G-buffer attachment, which must not be read
    // while it is being drawn into.
    if (Material == NoSurface) {
        GNormal = vec4(0.0);
        GAlbedo = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec3 normal = normalize(WorldNormal);
    GNormal = vec4(normal, float(Material));
    GAlbedo = Material == TerrainMaterial ? TerrainGround(normal) : vec4(texture(ImageTexture0, TexCoords).rgb, 1.0);
}
