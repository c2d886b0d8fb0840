#version 460 core
// The two triangles of a rectangle over the whole viewport, made from the
// vertex index alone, with texture coordinates 0 to 1 across it.
out vec2 TexCoords;

const vec2 Corners[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                               vec2(0.0, 1.0));

void main() {
    TexCoords = Corners[gl_VertexID];
    gl_Position = vec4(TexCoords * 2.0 - 1.0, 0.0, 1.0);
}
