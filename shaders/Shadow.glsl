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
// ---- end of the shadow ----
