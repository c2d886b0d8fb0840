// ---- Shadow of the directional light, kept apart from the lighting maths ----
// Only a scene that renders a shadow map sets these; elsewhere ShadowsEnabled
// keeps its default (false), ShadowFactor is 1 and nothing is darkened.
uniform bool ShadowsEnabled;
uniform mat4 LightSpaceMatrix;                          // light projection x light view
layout(binding = 8) uniform sampler2DShadow ShadowMap;  // a unit no object texture uses

// World units a look-up moves off the surface where the light grazes it, so
// a slope does not shadow itself between neighbouring depth texels.
uniform float ShadowNormalOffset = 1.5;
// True: the filtered 4 x 4 texel kernel below; false: one comparison with
// the nearest texel (hard, stair-stepped edges).
uniform bool ShadowFiltered = true;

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
    // At a texel's centre the linear filter weighs that texel alone.
    if (!ShadowFiltered) return texture(ShadowMap, vec3((floor(p.xy * size) + 0.5) / size, p.z));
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
// ---- end of the shadow ----
