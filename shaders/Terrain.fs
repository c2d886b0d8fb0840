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

out vec4 FragColor;

#include "TerrainGround.glsl"

#include "Fog.glsl"
#include "Lighting.glsl"

#include "Shadow.glsl"

#include "TerrainShade.glsl"

void main() { FragColor = vec4(ShadedTerrain(WorldPos, normalize(WorldNormal)), 1.0); }
