#version 460 core
// Writes the G-buffer: world position, world normal and base colour, one
// per colour attachment, for a later lighting pass.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // the object's base colour

layout(location = 0) out vec4 GPosition;  // xyz world position, w 1 where there is geometry
layout(location = 1) out vec4 GNormal;    // xyz unit world normal; zero for meshes without normals
layout(location = 2) out vec4 GAlbedo;    // rgb base colour, a 1

void main() {
    GPosition = vec4(WorldPos, 1.0);
    bool surface = dot(WorldNormal, WorldNormal) > 0.0;
    GNormal = vec4(surface ? normalize(WorldNormal) : vec3(0.0), 0.0);
    // Meshes without normals (the sky) have no 2D colour texture: unit 0
    // then still holds a G-buffer attachment, which must not be read while
    // it is being drawn into.
    GAlbedo = vec4(surface ? texture(ImageTexture0, TexCoords).rgb : vec3(0.0), 1.0);
}
