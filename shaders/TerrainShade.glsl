// ---- Terrain colour: the ground lit by the sun (through its shadow), the
// point lights and the sky fill, seen through the haze. Needs the terrain
// ground, the shared lighting and the shadow parts before it. ----
vec3 ShadedTerrain(vec3 worldPos, vec3 normal) {
    vec4 ground = TerrainGround(normal);
    vec3 viewDir = normalize(CameraPos - worldPos);
    float sunShare = ShadowFactor(worldPos, normal, normalize(-DirLight.Direction));
    vec3 light = DirectAndPointLight(worldPos, normal, viewDir, ground.a, sunShare);
    light += Fill(normal, TerrainGroundFill, TerrainSkyFill);
    return Fogged(ground.rgb * light, worldPos, TerrainHazeDensity);
}
// ---- end of the terrain colour ----
