// Position, texture coordinate and normal in; world-space position and
// normal, the texture coordinate and the height in the mesh's own space out
// (the terrain's bands follow that height; other stages ignore it). A mesh
// without texture coordinates or normals (the sky box in the geometry pass)
// reads whatever the current attribute values are.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;
uniform mat4 Model;

out vec3 WorldPos;
out vec3 WorldNormal;
out vec2 TexCoords;
out float Height;

void main() {
    WorldPos = vec3(Model * vec4(Position, 1.0));
    WorldNormal = mat3(transpose(inverse(Model))) * Normal;
    TexCoords = TexCoord;
    Height = Position.y;
    gl_Position = PVM * vec4(Position, 1.0);
}
