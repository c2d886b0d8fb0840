#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

class Shader;

// Shared harness for GL tests: one hidden 1920x1080 GL 4.6 core window per
// test binary (no multisampling), made current before the first test, with a
// KHR_debug callback. Any GL error reported during a test fails it unless
// the test wrapped the call in an ExpectGlErrors scope.

// Errors collected by the debug callback since the last call (cleared by it).
std::vector<std::string> TakeGlErrors();

// Within this scope GL errors are collected for the test to inspect
// instead of failing it.
class ExpectGlErrors {
public:
    ExpectGlErrors();
    ~ExpectGlErrors();
    // Errors reported since the scope began.
    std::vector<std::string> Take();

private:
    size_t Start;
};

// The one value glGetIntegerv gives for `name` (a binding, a mask, a mode).
GLint GlInteger(GLenum name);

// RGBA bytes of the default framebuffer, bottom row first.
std::vector<unsigned char> ReadFramePixels();

// Writes an RGBA frame (bottom row first) to a PNG, top row first.
void SaveFramePng(const std::string& path, const std::vector<unsigned char>& rgba, int width = 1920, int height = 1080);

// Scenes and the controller read the current-scene globals; reset them between tests.
void ResetSceneGlobals();

// Current value of a uniform of the shader's program, read back from GL
// (left at -1 in every component when the read fails).
int UniformInt(const Shader& shader, const std::string& name);
float UniformFloat(const Shader& shader, const std::string& name);
glm::vec3 UniformVec3(const Shader& shader, const std::string& name);
glm::mat4 UniformMat4(const Shader& shader, const std::string& name);
