/*
 * Turns shader files into linked GL programs, sets their uniforms by name and rebuilds the
 * programs of live objects on request. A constructor registers the object, then compiles and links
 * its stages; failures are logged and the object stays alive. Reload takes a stricter path that
 * replaces the old program only once the new one has linked, carrying uniform values across and
 * dropping cached locations. The registry that ties the objects together is a plain list without
 * locking, and the GL calls need a current context, so all of this belongs on the GL thread.
 */
#include "gpu/Shader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>

#include "core/Log.h"
#include "core/Object.h"
#include "gpu/Files.h"
#include "gpu/GlState.h"
#include "gpu/ShaderSources.h"

namespace {

// Returns a stage object the caller must delete, or 0 after logging the failure. An unreadable
// file arrives here as empty text, which is why RebuildProgram checks the file first. `report` is
// filled only for a reload.
GLuint CompileStage(GLenum stageType, const std::string& path, std::string* report = nullptr) {
    const std::string source = ReadShaderFile(path);
    const GLuint stage = glCreateShader(stageType);
    const char* text = source.c_str();
    // With an explicit length GL reads exactly this many bytes instead of looking for a
    // terminator.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(stage, 1, &text, &length);
    glCompileShader(stage);

    GLint ok = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return stage;

    GLint logLength = 0;
    glGetShaderiv(stage, GL_INFO_LOG_LENGTH, &logLength);
    // The length GL gives includes the terminating null, so the string ends in one. Using
    // log.c_str() below cuts the text there; a length of 0 leaves the log empty.
    std::string log(static_cast<size_t>(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0) glGetShaderInfoLog(stage, logLength, nullptr, log.data());
    // Line numbers count in the files under shaders/ the build expanded this
    // one from; the report names those files.
    log = NameShaderSources(log.c_str(), ShaderSourceTable(source));
    Log::Out() << "Error compiling "
               << "shader"
               << ": " << path << std::endl;
    Log::Out() << log.c_str() << std::endl;
    if (report) *report += "Error compiling shader: " + path + "\n" + log.c_str() + "\n";
    glDeleteShader(stage);
    return 0;
}

// A program that failed to link draws nothing; this says so, naming every
// file of the program, so the failure is not silent.
void PrintLinkError(GLuint program, const std::vector<std::string>& paths, std::string* report = nullptr) {
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    std::string log(static_cast<size_t>(logLength > 0 ? logLength : 0), '\0');
    if (logLength > 0) glGetProgramInfoLog(program, logLength, nullptr, log.data());
    std::string files;
    for (const std::string& path : paths) files += (files.empty() ? "" : ", ") + path;
    Log::Out() << "Error linking shader program: " << files << std::endl;
    Log::Out() << log.c_str() << std::endl;
    if (report) *report += "Error linking shader program: " + files + "\n" + log.c_str() + "\n";
}

// Compiles one stage per path and links them. A stage that failed to compile
// is still "attached" as 0, which leaves GL_INVALID_VALUE pending; the
// two-path constructor reports that afterwards.
GLuint LinkStages(const std::vector<GLenum>& stageTypes, const std::vector<std::string>& paths) {
    const GLuint program = glCreateProgram();
    std::vector<GLuint> stages;
    // Paths and stage types are matched by position and the shorter list decides: three paths with
    // two stage types compile only the first two.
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
    // Returned even when linking failed, so the caller owns a nonzero name that may not be usable
    // for drawing.
    return program;
}

// The order within each list is the order in which the caller must give its paths; for
// tessellation that is vertex, control, evaluation, fragment. The pointers refer to function
// statics and stay valid; a value outside the four cases gives null.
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

// Builds a program from scratch for a reload: 0, with the report filled in,
// unless every stage compiles and the program links. Nothing is attached
// that failed, so a failed reload leaves no GL error behind.
GLuint RebuildProgram(const std::vector<GLenum>& stageTypes, const std::vector<std::string>& paths,
                      std::string& report) {
    std::vector<GLuint> stages;
    for (size_t i = 0; i < paths.size() && i < stageTypes.size(); ++i) {
        // A stage that cannot be read is reported with its reason, not
        // compiled as empty text (which reads as a syntax error).
        const FileCheck check = CheckRegularFile(paths[i]);
        if (check.State != FileState::Readable) {
            const std::string line = "Error reading shader: " + paths[i] + ": " + check.Reason;
            Log::Out() << line << std::endl;
            report += line + "\n";
            // Stages built before the failure have no program to own them yet. If the vertex stage
            // compiled and the fragment file cannot be read, the vertex object is freed here.
            for (GLuint built : stages) glDeleteShader(built);
            return 0;
        }
        const GLuint stage = CompileStage(stageTypes[i], paths[i], &report);
        if (stage == 0) {
            for (GLuint built : stages) glDeleteShader(built);
            return 0;
        }
        stages.push_back(stage);
    }
    const GLuint program = glCreateProgram();
    for (GLuint stage : stages) glAttachShader(program, stage);
    glLinkProgram(program);
    // An attached stage is only flagged here and lives until its program goes, so the link result
    // read next is unaffected.
    for (GLuint stage : stages) glDeleteShader(stage);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) return program;
    PrintLinkError(program, paths, &report);
    // Also releases the stages flagged above, so a failed reload leaves no GL objects behind.
    glDeleteProgram(program);
    return 0;
}

// How a uniform's value is read and written.
enum class UniformKind { Float, Int, Unsigned, Matrix, Other };
// The default value, Other with 0 components, marks a type that CopyUniforms leaves alone.
struct UniformShape {
    UniformKind Kind = UniformKind::Other;
    int Components = 0;  // vector size, or matrix columns (square matrices)
};

// GL_FLOAT_VEC3 becomes {Float, 3} and GL_FLOAT_MAT4 {Matrix, 4}. Types not listed, such as
// non-square matrices and doubles, become Other, so after a reload they hold the new program's
// initial value.
UniformShape ShapeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return {UniformKind::Float, 1};
        case GL_FLOAT_VEC2:
            return {UniformKind::Float, 2};
        case GL_FLOAT_VEC3:
            return {UniformKind::Float, 3};
        case GL_FLOAT_VEC4:
            return {UniformKind::Float, 4};
        case GL_INT:
        // GL lets booleans be read and set through the integer calls, so they share the int path.
        case GL_BOOL:
            return {UniformKind::Int, 1};
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            return {UniformKind::Int, 2};
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            return {UniformKind::Int, 3};
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
            return {UniformKind::Int, 4};
        case GL_UNSIGNED_INT:
            return {UniformKind::Unsigned, 1};
        case GL_UNSIGNED_INT_VEC2:
            return {UniformKind::Unsigned, 2};
        case GL_UNSIGNED_INT_VEC3:
            return {UniformKind::Unsigned, 3};
        case GL_UNSIGNED_INT_VEC4:
            return {UniformKind::Unsigned, 4};
        case GL_FLOAT_MAT2:
            return {UniformKind::Matrix, 2};
        case GL_FLOAT_MAT3:
            return {UniformKind::Matrix, 3};
        case GL_FLOAT_MAT4:
            return {UniformKind::Matrix, 4};
        // A sampler or image uniform holds a unit number, so it is copied as a single int.
        case GL_SAMPLER_1D:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_2D_SHADOW:
        case GL_SAMPLER_2D_ARRAY:
        case GL_SAMPLER_2D_MULTISAMPLE:
        case GL_SAMPLER_BUFFER:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
        case GL_IMAGE_2D:
        case GL_IMAGE_3D:
            return {UniformKind::Int, 1};
        default:
            return {};
    }
}

// The default-block uniforms of a program: name (each array element on its
// own, "Name[i]") and type.
std::vector<std::pair<std::string, GLenum>> ActiveUniforms(GLuint program) {
    std::vector<std::pair<std::string, GLenum>> uniforms;
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // At least one character, so the buffer is not empty for a program without uniforms. The
    // reported maximum includes the terminator, while `length` below does not.
    std::string name(static_cast<size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        std::string base(name.data(), static_cast<size_t>(length));
        // GL lists an array once, under its first element: "Weights[0]" with size 3 is expanded to
        // "Weights[0]", "Weights[1]" and "Weights[2]", each with its own location. An array of
        // size 1 keeps its "[0]" name, which is valid for look-ups as it is.
        if (size > 1 && base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) {
            base.resize(base.size() - 3);
            for (GLint element = 0; element < size; ++element)
                uniforms.emplace_back(base + "[" + std::to_string(element) + "]", type);
        } else {
            uniforms.emplace_back(base, type);
        }
    }
    return uniforms;
}

// Gives `to` the value `from` has for every uniform both have with the same type.
void CopyUniforms(GLuint from, GLuint to) {
    const auto old = ActiveUniforms(from);
    for (const auto& uniform : ActiveUniforms(to)) {
        const std::string& name = uniform.first;
        const GLenum type = uniform.second;
        // Compares name and type together, so a uniform changed from float to vec3 is not copied.
        // If an array grows from 2 to 4 elements, elements 0 and 1 are copied and the rest keep
        // their initial values.
        const bool shared = std::find(old.begin(), old.end(), uniform) != old.end();
        const UniformShape shape = ShapeOf(type);
        if (!shared || shape.Kind == UniformKind::Other) continue;
        const GLint source = glGetUniformLocation(from, name.c_str());
        const GLint target = glGetUniformLocation(to, name.c_str());
        // Members of uniform blocks and GL built-ins can be listed as active but have no location;
        // their values do not live in the program's own uniforms.
        if (source < 0 || target < 0) continue;
        // Sixteen floats hold the largest shape, a 4 x 4 matrix; the integer kinds need at most
        // four.
        GLfloat f[16] = {};
        GLint i[4] = {};
        GLuint u[4] = {};
        // The glProgramUniform calls write to `to` directly, so the program in use is not changed
        // by a reload's copying.
        switch (shape.Kind) {
            case UniformKind::Float:
                glGetUniformfv(from, source, f);
                if (shape.Components == 1) glProgramUniform1fv(to, target, 1, f);
                if (shape.Components == 2) glProgramUniform2fv(to, target, 1, f);
                if (shape.Components == 3) glProgramUniform3fv(to, target, 1, f);
                if (shape.Components == 4) glProgramUniform4fv(to, target, 1, f);
                break;
            case UniformKind::Int:
                glGetUniformiv(from, source, i);
                if (shape.Components == 1) glProgramUniform1iv(to, target, 1, i);
                if (shape.Components == 2) glProgramUniform2iv(to, target, 1, i);
                if (shape.Components == 3) glProgramUniform3iv(to, target, 1, i);
                if (shape.Components == 4) glProgramUniform4iv(to, target, 1, i);
                break;
            case UniformKind::Unsigned:
                glGetUniformuiv(from, source, u);
                if (shape.Components == 1) glProgramUniform1uiv(to, target, 1, u);
                if (shape.Components == 2) glProgramUniform2uiv(to, target, 1, u);
                if (shape.Components == 3) glProgramUniform3uiv(to, target, 1, u);
                if (shape.Components == 4) glProgramUniform4uiv(to, target, 1, u);
                break;
            case UniformKind::Matrix:
                glGetUniformfv(from, source, f);
                // GL returns matrices in column order and takes them back the same way, so no
                // transpose is needed.
                if (shape.Components == 2) glProgramUniformMatrix2fv(to, target, 1, GL_FALSE, f);
                if (shape.Components == 3) glProgramUniformMatrix3fv(to, target, 1, GL_FALSE, f);
                if (shape.Components == 4) glProgramUniformMatrix4fv(to, target, 1, GL_FALSE, f);
                break;
            case UniformKind::Other:
                break;
        }
    }
}

// Never destroyed: a shader held by a global (the current scene at exit(),
// after a rejected model) may be destroyed after every static of this file.
std::vector<Shader*>& Registry() {
    // Built on the first call, so a Shader constructed during static initialisation finds it
    // ready.
    static auto* shaders = new std::vector<Shader*>;
    return *shaders;
}

}  // namespace

// A live view: constructing or destroying a Shader changes the list and can invalidate iterators
// into it.
const std::vector<Shader*>& LiveShaders() { return Registry(); }

// One failure does not stop the rest: of five shaders with one broken, Reloaded is 4 and Failures
// holds one report. An object with a rejected stage combination returns an empty report and so
// counts as reloaded. Reload must not create or destroy Shader objects, since that would change
// the list during the loop.
ShaderReload ReloadLiveShaders() {
    ShaderReload result;
    for (Shader* shader : Registry()) {
        std::string report = shader->Reload();
        if (report.empty())
            ++result.Reloaded;
        else
            result.Failures.push_back(std::move(report));
    }
    // Programs were replaced above, and GL may hand out a deleted name again, so a program name
    // remembered from before the loop proves nothing about what is bound.
    GlState::Invalidate();
    return result;
}

std::string ReadShaderFile(const std::string& path) {
    // Only a regular file is opened: a named pipe would block here for ever.
    if (!ReadableOrReported(path)) return "";
    std::ifstream file(path);
    std::string result;
    // A file that fails to open gives the same empty string as an empty file; the caller cannot
    // tell them apart from the result.
    if (!file) return result;
    std::string line;
    while (std::getline(file, line)) {
        // getline removes the newline and the loop puts it back, so line numbers in compile logs
        // still match. A last line without a newline gains one.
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
    : VertexPath(vertexPath),
      FragmentPath(fragmentPath),
      StageTypes{GL_VERTEX_SHADER, GL_FRAGMENT_SHADER},
      StagePaths{vertexPath, fragmentPath} {
    Registry().push_back(this);
    Program.Reset(LinkStages({GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}, {vertexPath, fragmentPath}));
    // Reads and clears one pending error, which may also come from GL calls made before this
    // constructor.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) Log::Err() << "OpenGL error: " << GlErrorName(error) << "\n" << std::flush;
}

Shader::Shader(ShaderCombo combo, const std::vector<std::string>& paths) {
    Registry().push_back(this);
    const std::vector<GLenum>* stages = StagesOf(combo);
    // The early return leaves StageTypes empty, which Reload takes as the sign that there is
    // nothing to build. The object is registered by then, and the destructor takes it out as
    // usual.
    if (!stages) {
        Log::Out() << "ERROR: Non-combo shader type sent to Shader constructor." << std::endl;
        return;
    }
    // Types and paths are kept because Reload compiles from the files again.
    StageTypes = *stages;
    StagePaths = paths;
    Program.Reset(LinkStages(*stages, paths));
}

// The registry holds plain pointers, so an entry left behind would make ReloadLiveShaders call a
// destroyed object.
Shader::~Shader() {
    auto& shaders = Registry();
    shaders.erase(std::remove(shaders.begin(), shaders.end(), this), shaders.end());
}

// An empty string means success; any other text is the failure report, and the old program, its
// uniforms and its cached locations are then untouched.
std::string Shader::Reload() {
    if (StageTypes.empty()) return "";  // a rejected combination has nothing to build
    std::string report;
    const GLuint rebuilt = RebuildProgram(StageTypes, StagePaths, report);
    // Callers test for an empty string, so a failure without a report still needs some text or it
    // would count as a success.
    if (rebuilt == 0) return report.empty() ? "Could not rebuild the shader program" : report;
    // Must come before Reset, while the old program still exists to read values from.
    if (Program != 0) CopyUniforms(Program, rebuilt);
    Program.Reset(rebuilt);
    // Locations belong to one linked program: "PVM" at 3 in the old one may be at 5 in the new.
    // Cached misses go too, so a uniform just added to the file can be found.
    UniformCache.clear();
    return "";
}

void Shader::Use() const { GlState::UseProgram(Program); }

// Misses are cached as -1 as well, so an unknown name is logged once per build of the program, not
// on each frame that sets it.
GLint Shader::GetUniformLocation(const std::string& name) {
    if (auto found = UniformCache.find(name); found != UniformCache.end()) return found->second;
    // Asking GL about program 0 would raise an error, so an object without a program answers -1
    // itself.
    const GLint location = Program != 0 ? glGetUniformLocation(Program, name.c_str()) : -1;
    UniformCache.emplace(name, location);
    if (location == -1) Log::Out() << "uniform '" << name << "' not found in shader" << std::endl;
    return location;
}

// The setters write to the program in use, so Use must come first; SetImageTexture and SetPVM call
// it themselves. GL silently ignores location -1, so setting a missing uniform has no effect
// beyond the log line.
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
    // glm stores matrices in column order, as GL expects, hence no transpose.
    glUniformMatrix4fv(GetUniformLocation(name), 1, GL_FALSE, glm::value_ptr(value));
}

// Unit 2 sets "ImageTexture2" to 2. This only points the sampler at the unit; binding a texture
// there is the caller's job.
void Shader::SetImageTexture(int unit) {
    Use();
    SetInt("ImageTexture" + std::to_string(unit), unit);
}

// Sends the product as it stands, so transform.PVM must be up to date before the call. This shader
// stays in use afterwards.
void Shader::SetPVM(const TransformState& transform) {
    Use();
    SetMat4("PVM", transform.PVM);
}
