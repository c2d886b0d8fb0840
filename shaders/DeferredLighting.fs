#version 460 core
// Deferred lighting: one full-screen pass that lights every pixel the
// geometry pass covered, from the G-buffer alone, with the scene's
// directional and point lights. Surfaces come out as the forward shaders
// draw them, with the same lighting code: models as
// "3DLight_BlinnPhongRim.fs" (without its fog, which this scene leaves off),
// the terrain as "Terrain.fs". Pixels without a surface (the sky) are left to
// the sky box drawn before this pass.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // G-buffer world position (xyz)
uniform sampler2D ImageTexture1;  // G-buffer world normal (xyz), material (w)
uniform sampler2D ImageTexture2;  // G-buffer base colour (rgb), specular weight (a)
uniform sampler2D ImageTexture3;  // G-buffer depth

#include "Fog.glsl"
#include "Lighting.glsl"

#include "GBufferMaterials.glsl"

out vec4 FragColor;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 normalAndMaterial = texelFetch(ImageTexture1, texel, 0);
    int material = int(normalAndMaterial.w + 0.5);
    if (material == NoSurface) discard;

    vec3 worldPos = texelFetch(ImageTexture0, texel, 0).xyz;
    vec4 albedo = texelFetch(ImageTexture2, texel, 0);
    bool model = material == ModelMaterial;
    // The terrain's specular highlight is weighted by its ground (matte soil, glinting snow).
    float shine = albedo.a;

    vec3 normal = normalize(normalAndMaterial.xyz);
    vec3 viewDir = normalize(CameraPos - worldPos);
    if (model && dot(normal, viewDir) < 0.0) normal = -normal;  // flattened or open meshes

    vec3 light = DirectAndPointLight(worldPos, normal, viewDir, shine, 1.0);
    light += model ? Fill(normal, ModelGroundFill, ModelSkyFill) : Fill(normal, TerrainGroundFill, TerrainSkyFill);

    vec3 color = albedo.rgb * light;
    color = model ? color + RimLight(normal, viewDir) : Fogged(color, worldPos, TerrainHazeDensity);
    FragColor = vec4(color, 1.0);
    // The scene's depth, so the labels drawn afterwards sort as over the forward picture.
    gl_FragDepth = texelFetch(ImageTexture3, texel, 0).r;
}
