#pragma once

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "gpu/Buffers.h"

// Something that can bind, draw and unbind itself.
class Mesh {
public:
    virtual void Bind() {}
    virtual void Unbind() {}
    virtual void Draw() {}
    virtual ~Mesh() = default;

    GLenum DrawMode = GL_TRIANGLES;
};

// Plain vertex/index data for a mesh, built without GL so it can be tested.
struct MeshData {
    std::vector<float> Vertices;    // interleaved per the layout
    std::vector<unsigned> Indices;  // may be empty
};

// Vertices and optional indices uploaded once into GL buffers.
class StaticMesh : public Mesh {
public:
    StaticMesh();
    void Bind() override;
    void Unbind() override;
    void Draw() override;
    ~StaticMesh() override;

    virtual void Upload(GLenum mode, std::vector<float> vertices, std::vector<unsigned> indices,
                        const VertexLayout& layout);
    virtual void UploadRaw(GLenum mode, const float* vertices, unsigned floatCount, const unsigned* indices,
                           unsigned indexCount, const VertexLayout& layout);
    void Upload(const MeshData& data, const VertexLayout& layout);

    // Number of vertices uploaded (floats / floats per vertex).
    unsigned VertexCount() const { return VertexTotal; }

    VertexArray Vao;
    std::unique_ptr<VertexBuffer> Vertices;
    std::unique_ptr<IndexBuffer> Indices;
    bool Indexed = false;

private:
    unsigned VertexTotal = 0;
};
