/*
 * Uploads vertices and optional indices into GL buffers and issues the draw call for them. Both
 * Upload overloads end in UploadRaw, which records the mode, the vertex count and whether indices
 * exist. Draw relies on that state, and resets the bindings to 0 afterwards as the upload does.
 */
#include "gpu/DrawCounter.h"
#include "mesh/Mesh.h"

StaticMesh::StaticMesh() { DrawMode = GL_TRIANGLES; }

StaticMesh::~StaticMesh() {
    Indices.reset();
    Vertices.reset();
}

void StaticMesh::Bind() {
    if (Indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices->Id);
    glBindVertexArray(Vao.Id);
}

void StaticMesh::Unbind() {
    // Vertex array first: the element buffer binding belongs to the bound vertex array, so
    // clearing it while that is still bound would detach the indices.
    glBindVertexArray(0);
    if (Indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void StaticMesh::Draw() {
    if (!Vertices) return;  // nothing uploaded yet: nothing to draw
    Bind();
    ++DrawCallCount;
    if (Indexed)
        glDrawElements(DrawMode, static_cast<GLsizei>(Indices->Count), GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(DrawMode, 0, static_cast<GLsizei>(VertexTotal));
    Unbind();
}

void StaticMesh::Upload(GLenum mode, std::vector<float> vertices, std::vector<unsigned> indices,
                        const VertexLayout& layout) {
    UploadRaw(mode, vertices.data(), static_cast<unsigned>(vertices.size()), indices.data(),
              static_cast<unsigned>(indices.size()), layout);
}

void StaticMesh::Upload(const MeshData& data, const VertexLayout& layout) {
    UploadRaw(GL_TRIANGLES, data.Vertices.data(), static_cast<unsigned>(data.Vertices.size()), data.Indices.data(),
              static_cast<unsigned>(data.Indices.size()), layout);
}

void StaticMesh::UploadRaw(GLenum mode, const float* vertices, unsigned floatCount, const unsigned* indices,
                           unsigned indexCount, const VertexLayout& layout) {
    DrawMode = mode;
    // A null pointer or a zero count both mean a draw without indices.
    Indexed = indices != nullptr && indexCount != 0;
    // Stride is in bytes: 40 floats with a 20-byte stride give 40 / 5 = 8 vertices, and an empty
    // layout gives 0.
    VertexTotal = layout.Stride != 0 ? floatCount / (layout.Stride / 4) : 0;
    Vertices = std::make_unique<VertexBuffer>(vertices, static_cast<GLsizeiptr>(4) * floatCount, GL_ARRAY_BUFFER,
                                              GL_STATIC_DRAW);
    if (Indexed) {
        Indices = std::make_unique<IndexBuffer>(indices, indexCount);
        Vao.AddBuffer(*Vertices, *Indices, layout);
    } else {
        Vao.AddBuffer(*Vertices, layout);
    }
    glBindVertexArray(0);
    if (Indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (Vertices->Target == GL_SHADER_STORAGE_BUFFER) glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
