#version 460 core
struct DirectionalLight { vec3 Direction; vec3 Color; float AmbientStrength; float SpecularStrength; };
struct PointLightData { vec3 Position; vec3 Color; float AmbientStrength; float SpecularStrength;
                        float AttenuationConstant; float AttenuationLinear; float AttenuationExponent; };
uniform DirectionalLight DirLight;
uniform PointLightData PointLights[4];
uniform int LightCount;
out vec4 FragColor;
void main() {
    vec3 c = DirLight.Direction + DirLight.Color * (DirLight.AmbientStrength + DirLight.SpecularStrength);
    for (int i = 0; i < LightCount; ++i)
        c += PointLights[i].Position + PointLights[i].Color * (PointLights[i].AmbientStrength +
             PointLights[i].SpecularStrength + PointLights[i].AttenuationConstant +
             PointLights[i].AttenuationLinear + PointLights[i].AttenuationExponent);
    FragColor = vec4(c, 1.0);
}
