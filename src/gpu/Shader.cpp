#include "gpu/Shader.h"

#include <cstdio>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>

#include "gpu/Files.h"
#include "gpu/GlState.h"
#include "mesh/Object.h"

namespace {

GLuint CompileStage(GLenum stageType, const std::string& path) {
    const std::string source = ReadShaderFile(path);
    const GLuint stage = glCreateShader(stageType);
    const char* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(stage, 1, &text, &length);
    glCompileShader(stage);

    GLint ok = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return stage;

    GLint logLength = 0;
    glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<size_t>(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0) glGetShaderInfoLog(stage, logLength, nullptr, log.data());
    std::cout << "Error compiling "
              << "shader"
              << ": " << path << std::endl;
    std::cout << log.c_str() << std::endl;
    glDeleteShader(stage);
    return 0;
}

// The designed output says nothing about a failed link, which left programs
// that draw nothing without a word; this names every file of the program.
void PrintLinkError(GLuint program, const std::vector<std::string>& paths) {
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<size_t>(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0) glGetProgramInfoLog(program, logLength, nullptr, log.data());
    std::string files;
    for (const std::string& path : paths) files += (files.empty() ? "" : ", ") + path;
    std::cout << "Error linking shader program: " << files << std::endl;
    std::cout << log.c_str() << std::endl;
}

// Compiles one stage per path and links them. A stage that failed to compile
// is still "attached" as 0, which leaves GL_INVALID_VALUE pending; the
// two-path constructor reports that afterwards.
GLuint LinkStages(const std::vector<GLenum>& stageTypes, const std::vector<std::string>& paths) {
    const GLuint program = glCreateProgram();
    std::vector<GLuint> stages;
    for (size_t i = 0; i < paths.size() && i < stageTypes.size(); ++i) {
        const GLuint stage = CompileStage(stageTypes[i], paths[i]);
        glAttachShader(program, stage);
        if (stage != 0) stages.push_back(stage);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) PrintLinkError(program, paths);
    // Stage objects are not needed once linked; flag them for deletion with the program.
    for (GLuint stage : stages) glDeleteShader(stage);
    return program;
}

const std::vector<GLenum>* StagesOf(ShaderCombo combo) {
    static const std::vector<GLenum> compute{GL_COMPUTE_SHADER};
    static const std::vector<GLenum> vf{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    static const std::vector<GLenum> vgf{GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
    static const std::vector<GLenum> vtf{GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                         GL_FRAGMENT_SHADER};
    switch (combo) {
        case ShaderCombo::Compute:
            return &compute;
        case ShaderCombo::VertexFragment:
            return &vf;
        case ShaderCombo::VertexGeometryFragment:
            return &vgf;
        case ShaderCombo::VertexTessellationFragment:
            return &vtf;
    }
    return nullptr;
}

}  // namespace

std::string ReadShaderFile(const std::string& path) {
    // Only a regular file is opened: a named pipe would block here for ever.
    if (!ReadableOrReported(path)) return "";
    std::ifstream file(path);
    std::string result;
    if (!file) return result;
    std::string line;
    while (std::getline(file, line)) {
        result += line;
        result += '\n';
    }
    return result;
}

const char* GlErrorName(GLenum code) {
    switch (code) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default:
            return "unknown error";
    }
}

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath)
    : VertexPath(vertexPath), FragmentPath(fragmentPath) {
    Program.Reset(LinkStages({GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}, {vertexPath, fragmentPath}));
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::fprintf(stderr, "OpenGL error: %s\n", GlErrorName(error));
}

Shader::Shader(ShaderCombo combo, const std::vector<std::string>& paths) {
    const std::vector<GLenum>* stages = StagesOf(combo);
    if (!stages) {
        std::cout << "ERROR: Non-combo shader type sent to Shader constructor." << std::endl;
        return;
    }
    Program.Reset(LinkStages(*stages, paths));
}

void Shader::Use() const { GlState::UseProgram(Program); }

GLint Shader::GetUniformLocation(const std::string& name) {
    if (auto found = UniformCache.find(name); found != UniformCache.end()) return found->second;
    const GLint location = Program != 0 ? glGetUniformLocation(Program, name.c_str()) : -1;
    UniformCache.emplace(name, location);
    if (location == -1) std::cout << "uniform '" << name << "' not found in shader" << std::endl;
    return location;
}

void Shader::SetInt(const std::string& name, int value) { glUniform1i(GetUniformLocation(name), value); }
void Shader::SetFloat(const std::string& name, float value) { glUniform1f(GetUniformLocation(name), value); }
void Shader::SetVec2(const std::string& name, const glm::vec2& value) {
    glUniform2fv(GetUniformLocation(name), 1, glm::value_ptr(value));
}

void Shader::SetVec3(const std::string& name, const glm::vec3& value) {
    glUniform3fv(GetUniformLocation(name), 1, glm::value_ptr(value));
}
void Shader::SetVec4(const std::string& name, const glm::vec4& value) {
    glUniform4fv(GetUniformLocation(name), 1, glm::value_ptr(value));
}
void Shader::SetMat4(const std::string& name, const glm::mat4& value) {
    glUniformMatrix4fv(GetUniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
}

void Shader::SetImageTexture(int unit) {
    Use();
    SetInt("ImageTexture" + std::to_string(unit), unit);
}

void Shader::SetPVM(const TransformState& transform) {
    Use();
    SetMat4("PVM", transform.PVM);
}
