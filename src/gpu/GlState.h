#pragma once

#include <GL/glew.h>

// A cache of the GL binding state that is set over and over while drawing:
// the program in use, the active texture unit and the texture bound to each
// unit (2D, 3D and cube-map targets). A call that would not change that
// state does not reach GL.
//
// The cache stays true to GL because every program change, texture-unit
// change, texture bind and delete of the engine goes through it; no other
// code of the engine calls glUseProgram, glActiveTexture, glBindTexture,
// glDeleteTextures or glDeleteProgram. Deleting a texture clears it from
// every unit the cache has it on, as GL does, so a new texture given the same
// name is bound again. Code outside the engine that changes these bindings
// itself (a user-interface library drawing into the frame) calls Invalidate
// afterwards; so does the code that makes a new context current. A value the
// cache does not know (at start, after Invalidate, on units past the tracked
// ones, for other targets) always reaches GL.
namespace GlState {

// Units whose texture bindings are tracked; higher units always reach GL.
inline constexpr unsigned TrackedUnits = 16;

// glUseProgram, unless `program` is already in use.
void UseProgram(GLuint program);
// glActiveTexture(GL_TEXTURE0 + unit), unless that unit is already active.
void ActiveTexture(unsigned unit);
// glBindTexture on the active unit, unless `texture` is already bound there.
void BindTexture(GLenum target, GLuint texture);
// ActiveTexture(unit), then BindTexture(target, texture).
void BindTexture(unsigned unit, GLenum target, GLuint texture);
// glBindTextures(first, count, nullptr): no texture of any target on units
// first .. first + count - 1.
void EmptyUnits(unsigned first, unsigned count);
// glDeleteTextures of one texture, forgetting every binding of it.
void DeleteTexture(GLuint texture);
// glDeleteProgram, forgetting it as the program in use.
void DeleteProgram(GLuint program);
// Forgets everything: the next call of each kind reaches GL.
void Invalidate();

// The cache's view, for tests: the program in use, the active unit, and
// the texture bound to `target` on `unit` (GLuint(-1) when not known).
inline constexpr GLuint Unknown = ~GLuint{0};
GLuint CachedProgram();
GLuint CachedActiveUnit();
GLuint CachedTexture(unsigned unit, GLenum target);

}  // namespace GlState
