#include "gpu/GlState.h"

#include "gpu/GlName.h"

#include <array>

namespace GlState {
namespace {

constexpr size_t Targets = 3;  // GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP

GLuint Program = Unknown;
GLuint ActiveUnit = Unknown;
GLuint UnitCount = 0;  // texture units GL has; ActiveTexture past them is left to GL (and its error)
// Not known until set: the cache starts as after Invalidate.
std::array<std::array<GLuint, Targets>, TrackedUnits> Bindings = [] {
    std::array<std::array<GLuint, Targets>, TrackedUnits> unknown{};
    for (auto& unit : unknown) unit.fill(Unknown);
    return unknown;
}();

int TargetIndex(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D:
            return 0;
        case GL_TEXTURE_3D:
            return 1;
        case GL_TEXTURE_CUBE_MAP:
            return 2;
        default:
            return -1;
    }
}

void ForgetAll() {
    Program = Unknown;
    ActiveUnit = Unknown;
    for (auto& unit : Bindings) unit.fill(Unknown);
}

// Texture units GL has, asked once per context (after Invalidate).
GLuint Units() {
    if (UnitCount == 0) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
        UnitCount = units > 0 ? static_cast<GLuint>(units) : 0;
    }
    return UnitCount;
}

// The binding slot of `target` on the active unit, or nullptr when not tracked.
GLuint* Slot(GLenum target) {
    const int index = TargetIndex(target);
    if (index < 0) return nullptr;
    if (ActiveUnit == Unknown) {
        GLint active = GL_TEXTURE0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        ActiveUnit = static_cast<GLuint>(active) - GL_TEXTURE0;
    }
    if (ActiveUnit >= TrackedUnits) return nullptr;
    return &Bindings[ActiveUnit][static_cast<size_t>(index)];
}

}  // namespace

void UseProgram(GLuint program) {
    if (program == Program) return;
    Program = program;
    glUseProgram(program);
}

void ActiveTexture(unsigned unit) {
    if (unit == ActiveUnit) return;
    ActiveUnit = unit < Units() ? unit : Unknown;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void BindTexture(GLenum target, GLuint texture) {
    GLuint* slot = Slot(target);
    if (slot && *slot == texture) return;
    if (slot) *slot = texture;
    glBindTexture(target, texture);
}

void BindTexture(unsigned unit, GLenum target, GLuint texture) {
    ActiveTexture(unit);
    BindTexture(target, texture);
}

void EmptyUnits(unsigned first, unsigned count) {
    if (count == 0) return;
    glBindTextures(first, static_cast<GLsizei>(count), nullptr);
    for (unsigned unit = first; unit < first + count && unit < TrackedUnits; ++unit) Bindings[unit].fill(0);
}

void DeleteTexture(GLuint texture) {
    glDeleteTextures(1, &texture);
    if (texture == 0) return;
    // GL unbinds a deleted texture from every unit; its name may come back.
    for (auto& unit : Bindings)
        for (GLuint& bound : unit)
            if (bound == texture) bound = 0;
}

void DeleteProgram(GLuint program) {
    glDeleteProgram(program);
    if (program == Program) Program = Unknown;
}

void Invalidate() {
    UnitCount = 0;
    ForgetAll();
}

GLuint CachedProgram() { return Program; }
GLuint CachedActiveUnit() { return ActiveUnit; }

GLuint CachedTexture(unsigned unit, GLenum target) {
    const int index = TargetIndex(target);
    if (index < 0 || unit >= TrackedUnits) return Unknown;
    return Bindings[unit][static_cast<size_t>(index)];
}

}  // namespace GlState

void DeleteGlTexture::operator()(GLuint name) const { GlState::DeleteTexture(name); }
void DeleteGlProgram::operator()(GLuint name) const { GlState::DeleteProgram(name); }
