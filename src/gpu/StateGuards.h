#pragma once

#include <GL/glew.h>

// Scoped guards for GL state that a pass turns on for a while: each sets the
// state when it is made and turns it off again when it goes, so no pass can
// leave it on for the next one. FilledPolygons (FilledPolygons.h) is the
// polygon-mode guard.

// The scissor test on, with this box (window pixels, origin bottom left),
// while it lives.
class ScissorBox {
public:
    ScissorBox(GLint x, GLint y, GLsizei width, GLsizei height) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    }
    ~ScissorBox() { glDisable(GL_SCISSOR_TEST); }
    ScissorBox(const ScissorBox&) = delete;
    ScissorBox& operator=(const ScissorBox&) = delete;
};

// The stencil test on while it lives, in one of two modes: Mark writes a
// value where drawn fragments pass the depth test, PassOutside lets only
// fragments outside the marked pixels through and writes nothing. When it
// goes the test is off and every fragment passes with all bits writable
// again, so the frame's stencil clear reaches the whole buffer.
class StencilTest {
public:
    StencilTest() { glEnable(GL_STENCIL_TEST); }
    ~StencilTest() {
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, Reference, 0xFF);
        glStencilMask(0xFF);
    }
    StencilTest(const StencilTest&) = delete;
    StencilTest& operator=(const StencilTest&) = delete;

    void Mark(GLint value) {
        Reference = value;
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilFunc(GL_ALWAYS, value, 0xFF);
        glStencilMask(0xFF);
    }
    void PassOutside(GLint value) {
        Reference = value;
        glStencilFunc(GL_NOTEQUAL, value, 0xFF);
        glStencilMask(0x00);
    }

private:
    GLint Reference = 0;
};

// Filled polygons pushed back in depth by `factor` x their slope + `units`
// x the smallest depth step while it lives (a bias against shadow acne).
class PolygonOffset {
public:
    PolygonOffset(GLfloat factor, GLfloat units) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(factor, units);
    }
    ~PolygonOffset() { glDisable(GL_POLYGON_OFFSET_FILL); }
    PolygonOffset(const PolygonOffset&) = delete;
    PolygonOffset& operator=(const PolygonOffset&) = delete;
};

// The viewport set to this box (window or target pixels, origin bottom left)
// while it lives; the viewport it found is put back when it goes. A pass
// into a target of another size than the window draws inside one.
class ViewportBox {
public:
    ViewportBox(GLint x, GLint y, GLsizei width, GLsizei height) {
        glGetIntegerv(GL_VIEWPORT, Previous);
        glViewport(x, y, width, height);
    }
    ~ViewportBox() { glViewport(Previous[0], Previous[1], Previous[2], Previous[3]); }
    ViewportBox(const ViewportBox&) = delete;
    ViewportBox& operator=(const ViewportBox&) = delete;

private:
    GLint Previous[4] = {0, 0, 1920, 1080};
};
