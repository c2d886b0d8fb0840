/*
 * Uploads vertex and index data to GL buffers and records in a vertex array how attributes are
 * read from them. A layout must be complete before AddBuffer runs, because its final Stride is
 * passed with each attribute. The constructors of both buffers leave their buffer bound.
 */
#include "gpu/Buffers.h"

#include <cstdint>

void VertexLayout::Push(std::initializer_list<unsigned> counts) {
    for (unsigned count : counts) {
        Elements.push_back({count, 4});
        // Counts 3 and 2 add 12 and 8, a stride of 20 bytes.
        Stride += 4 * count;
    }
}

VertexBuffer::VertexBuffer(const void* data, GLsizeiptr sizeInBytes, GLenum target, GLenum usage)
    : Id(NewGlName(glGenBuffers)), Count(static_cast<unsigned>(sizeInBytes / 4)), Target(target) {
    glBindBuffer(target, Id);
    glBufferData(target, sizeInBytes, data, usage);
}

void VertexBuffer::Update(const void* data, GLsizeiptr sizeInBytes, GLintptr offset) {
    // The range must lie within the size given at construction; this call cannot grow the buffer.
    glNamedBufferSubData(Id, offset, sizeInBytes, data);
}

IndexBuffer::IndexBuffer(const unsigned* indices, unsigned count) : Id(NewGlName(glGenBuffers)), Count(count) {
    // The element binding belongs to the vertex array bound at this moment, so building an index
    // buffer replaces that array's index source.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Id);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(4) * count, indices, GL_STATIC_DRAW);
}

VertexArray::VertexArray() : Id(NewGlName(glGenVertexArrays)) {}

void VertexArray::AddBuffer(const VertexBuffer& vertexBuffer, const VertexLayout& layout) {
    AddBuffer(vertexBuffer, nullptr, layout);
}

void VertexArray::AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer& indexBuffer,
                            const VertexLayout& layout) {
    AddBuffer(vertexBuffer, &indexBuffer, layout);
}

void VertexArray::AddBuffer(const VertexBuffer& vertexBuffer, const IndexBuffer* indexBuffer,
                            const VertexLayout& layout) {
    glBindVertexArray(Id);
    // A storage buffer doubles as the vertex source (compute-driven particles).
    if (vertexBuffer.Target == GL_SHADER_STORAGE_BUFFER) glBindBuffer(GL_SHADER_STORAGE_BUFFER, vertexBuffer.Id);
    // glVertexAttribPointer below captures whichever buffer is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer.Id);
    if (indexBuffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->Id);
    std::uintptr_t offset = 0;
    for (GLuint i = 0; i < layout.Elements.size(); ++i) {
        const VertexElement& element = layout.Elements[i];
        glVertexAttribPointer(i, static_cast<GLint>(element.Count), GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(layout.Stride), reinterpret_cast<const void*>(offset));
        glEnableVertexAttribArray(i);
        // Attributes are packed without gaps: after a 3-float element at offset 0 the next starts
        // at 12.
        offset += element.Count * element.Size;
    }
}
