#pragma once

#include <GL/glew.h>

#include <utility>

// Sole owner of one GL object name: deletes it with `Deleter` when destroyed
// or replaced. Move-only, so no two owners ever delete the same name; reads
// as the plain name wherever GL wants one. 0 owns nothing.
template <class Deleter>
class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : Name(name) {}
    ~GlName() { Reset(); }
    GlName(GlName&& other) noexcept : Name(std::exchange(other.Name, 0)) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            Reset();
            Name = std::exchange(other.Name, 0);
        }
        return *this;
    }
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;

    operator GLuint() const { return Name; }
    GLuint Get() const { return Name; }

    // Deletes the name owned so far, if any, and owns `name` instead.
    void Reset(GLuint name = 0) {
        if (Name != 0) Deleter{}(Name);
        Name = name;
    }

private:
    GLuint Name = 0;
};

struct DeleteGlBuffer {
    void operator()(GLuint name) const { glDeleteBuffers(1, &name); }
};
struct DeleteGlVertexArray {
    void operator()(GLuint name) const { glDeleteVertexArrays(1, &name); }
};
struct DeleteGlFramebuffer {
    void operator()(GLuint name) const { glDeleteFramebuffers(1, &name); }
};
struct DeleteGlRenderbuffer {
    void operator()(GLuint name) const { glDeleteRenderbuffers(1, &name); }
};
struct DeleteGlSampler {
    void operator()(GLuint name) const { glDeleteSamplers(1, &name); }
};
struct DeleteGlTexture {
    void operator()(GLuint name) const;  // through the binding cache (GlState.cpp)
};
struct DeleteGlProgram {
    void operator()(GLuint name) const;  // through the binding cache (GlState.cpp)
};

using BufferName = GlName<DeleteGlBuffer>;
using VertexArrayName = GlName<DeleteGlVertexArray>;
using FramebufferName = GlName<DeleteGlFramebuffer>;
using RenderbufferName = GlName<DeleteGlRenderbuffer>;
using SamplerName = GlName<DeleteGlSampler>;
using TextureName = GlName<DeleteGlTexture>;
using ProgramName = GlName<DeleteGlProgram>;

// One new name from a glGen* function.
template <class Generate>
GLuint NewGlName(Generate generate) {
    GLuint name = 0;
    generate(1, &name);
    return name;
}
