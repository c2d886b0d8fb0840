#version 460 core
// Writes the G-buffer: world position, world normal with the surface's
// material, and base colour with its specular weight, one per colour
// attachment. The G-buffer views show them; the deferred lighting pass
// ("DeferredLighting.fs") lights them.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;
in float Height;

// A lit model's base colour is unit 0; the terrain's ground textures are units 0-4.
#include "TerrainGround.glsl"

uniform int Material;  // 0: no surface (the sky), 1: a model lit by the rim shader, 2: the terrain

layout(location = 0) out vec4 GPosition;  // xyz world position, w 1 where there is geometry
layout(location = 1) out vec4 GNormal;    // xyz unit world normal; w the material, 0 where there is no surface
layout(location = 2) out vec4 GAlbedo;    // rgb base colour, a weight of the specular highlight

#include "GBufferMaterials.glsl"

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
