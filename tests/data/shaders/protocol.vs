#version 460 core
layout(location = 0) in vec3 Position;
layout(location = 1) in vec3 Color;
layout(location = 2) in vec2 TexCoord;
uniform mat4 PVM;
uniform mat4 Model;
uniform mat4 ShadowPassPVM;
out vec2 UV;
out vec3 Shade;
void main() {
    UV = TexCoord;
    Shade = vec3(Model[3][3]) * 0.001 + vec3(ShadowPassPVM[0][0]) * 0.001;
    gl_Position = PVM * vec4(Position, 1.0);
}
