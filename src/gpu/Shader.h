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
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Builds the program again from its files. When every stage compiles and
    // the program links, the new program takes the old one's place with the
    // values of every uniform the two share (so values sent once, such as
    // lights, samplers and shadow settings, carry over) and the uniform
    // locations are looked up afresh; otherwise the old program stays and
    // the compiler's or linker's report, naming the files, is returned (a
    // compiler's lines name the files under shaders/ an expanded stage came
    // from, and the lines there). A stage file that cannot be read is
    // reported as "Error reading shader: <path>: <reason>" and nothing is
    // compiled. Returns an empty string on success.
    std::string Reload();
    // The files the program is built from, in stage order.
    const std::vector<std::string>& Paths() const { return StagePaths; }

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

private:
    std::vector<GLenum> StageTypes;
    std::vector<std::string> StagePaths;
};

// Every shader that exists now, in the order they were made.
const std::vector<Shader*>& LiveShaders();

// The result of reloading every live shader.
struct ShaderReload {
    int Reloaded = 0;
    std::vector<std::string> Failures;  // one report per program kept as it was
};
// Shader::Reload on every live shader; the binding cache is reset after.
ShaderReload ReloadLiveShaders();

// Whole file as text, every line ending in '\n'; empty when it cannot be opened
// ("cannot read <path>: <reason>" on stderr when it is there but not a
// readable regular file).
std::string ReadShaderFile(const std::string& path);

// Name of a GL error code ("GL_INVALID_VALUE"), or "unknown error".
const char* GlErrorName(GLenum code);
