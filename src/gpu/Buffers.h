#pragma once

#include <GL/glew.h>

#include <initializer_list>
#include <vector>

#include "gpu/GlName.h"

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

// The GL objects below are deleted by their `Id` owner; each wrapper is
// move-only, so it can live by value inside the object that uses it.

class VertexBuffer {
public:
    VertexBuffer(const void* data, GLsizeiptr sizeInBytes, GLenum target, GLenum usage);

    // Overwrites `sizeInBytes` bytes from `offset` in place; no binding changes.
    void Update(const void* data, GLsizeiptr sizeInBytes, GLintptr offset = 0);

    BufferName Id;
    unsigned Count = 0;  // floats held
    GLenum Target;
};

class IndexBuffer {
public:
    IndexBuffer(const unsigned* indices, unsigned count);

    BufferName Id;
    unsigned Count = 0;
};

class VertexArray {
public:
    VertexArray();

    // Records where each attribute of the layout is read from; leaves everything bound.
    void AddBuffer(const VertexBuffer& vertexBuffer, const VertexLayout& layout);
    void AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer& indexBuffer, const VertexLayout& layout);

    VertexArrayName Id;

private:
    void AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer* indexBuffer, const VertexLayout& layout);
};
