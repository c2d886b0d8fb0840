#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "gpu/GlName.h"

struct TransformState;

// Stage combinations a program can be built from; the first equals GL_COMPUTE_SHADER.
enum class ShaderCombo : GLenum {
    Compute = 0x91B9,
    VertexFragment = 0x91BA,
    VertexGeometryFragment = 0x91BB,
    VertexTessellationFragment = 0x91BC,
};

// One GL program from GLSL files; uniforms set by name through a cached lookup.
class Shader {
public:
    Shader(const std::string& vertexPath, const std::string& fragmentPath);
    Shader(ShaderCombo combo, const std::vector<std::string>& paths);

    void Use() const;
    GLint GetUniformLocation(const std::string& name);
    void SetInt(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetVec2(const std::string& name, const glm::vec2& value);
    void SetVec3(const std::string& name, const glm::vec3& value);
    void SetVec4(const std::string& name, const glm::vec4& value);
    void SetMat4(const std::string& name, const glm::mat4& value);
    // Use(), then sampler "ImageTexture<unit>" = unit.
    void SetImageTexture(int unit);
    // Use(), then "PVM" = the transform's PVM.
    void SetPVM(const TransformState& transform);

    ProgramName Program;  // 0 until built; stays 0 for a rejected combination
    std::unordered_map<std::string, GLint> UniformCache;
    std::string VertexPath;
    std::string FragmentPath;
};

// Whole file as text, every line ending in '\n'; empty when it cannot be opened
// ("cannot read <path>: <reason>" on stderr when it is there but not a
// readable regular file).
std::string ReadShaderFile(const std::string& path);

// Name of a GL error code ("GL_INVALID_VALUE"), or "unknown error".
const char* GlErrorName(GLenum code);
