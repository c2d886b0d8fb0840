#pragma once

#include <GL/glew.h>

#include <initializer_list>
#include <vector>

// One float attribute: Count components of Size bytes.
struct VertexElement {
    unsigned Count;
    unsigned Size;
};

// Ordered float attributes; element i is attribute location i.
struct VertexLayout {
    std::vector<VertexElement> Elements;
    unsigned Stride = 0;

    void Push(std::initializer_list<unsigned> counts);
};

class VertexBuffer {
public:
    VertexBuffer(const void* data, GLsizeiptr sizeInBytes, GLenum target, GLenum usage);
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Overwrites `sizeInBytes` bytes from `offset` in place; no binding changes.
    void Update(const void* data, GLsizeiptr sizeInBytes, GLintptr offset = 0);

    GLuint Id = 0;
    unsigned Count = 0;  // floats held
    GLenum Target;
};

class IndexBuffer {
public:
    IndexBuffer(const unsigned* indices, unsigned count);
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    GLuint Id = 0;
    unsigned Count = 0;
};

class VertexArray {
public:
    VertexArray();
    ~VertexArray();
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;

    // Records where each attribute of the layout is read from; leaves everything bound.
    void AddBuffer(const VertexBuffer& vertexBuffer, const VertexLayout& layout);
    void AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer& indexBuffer, const VertexLayout& layout);

    GLuint Id = 0;

private:
    void AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer* indexBuffer, const VertexLayout& layout);
};
