// ---- Terrain ground: five textures blended by height (grass, dark dirt,
// light dirt, snow) with stone taking over on steep slopes ----
// Reads TexCoords and Height from the vertex stage and the ground textures
// on units 0-4 (grass, dark dirt, light dirt, stone, snow).
uniform sampler2D ImageTexture0;
uniform sampler2D ImageTexture1;
uniform sampler2D ImageTexture2;
uniform sampler2D ImageTexture3;
uniform sampler2D ImageTexture4;

const float Tiling = 48.0;  // texture repeats across the whole grid

// Band edges (where a blend starts and ends) in terrain-space height units;
// a scene may move them, the values here are the designed ones.
uniform vec2 GrassToDirt = vec2(45.0, 85.0);
uniform vec2 DirtToLightDirt = vec2(100.0, 140.0);
uniform vec2 LightDirtToSnow = vec2(160.0, 200.0);
// Slopes (1 - normal.y): soil shows through the grass on banks, stone takes
// over on steep ground, and snow holds on steeper ground than soil does.
const vec2 BankSlope = vec2(0.10, 0.22);
const vec2 StoneSlope = vec2(0.30, 0.48);
const float SnowHold = 0.22;

vec3 Sample(sampler2D image, vec2 uv) { return texture(image, uv * Tiling).rgb; }

// Ground colour (rgb) and shine (a) at this point of the terrain.
vec4 TerrainGround(vec3 normal) {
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
    float shine = mix(mix(0.04, 0.5, toSnow), 0.15, rock);                        // matte soil, glinting snow
    return vec4(albedo, shine);
}
// ---- end of the terrain ground ----
