#pragma once

#include <GL/glew.h>

// Polygons are filled while it lives; then the polygon mode it found is put
// back. A pass over the whole window must cover it in wireframe mode too.
class FilledPolygons {
public:
    FilledPolygons() {
        glGetIntegerv(GL_POLYGON_MODE, Mode);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    ~FilledPolygons() { glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(Mode[0])); }
    FilledPolygons(const FilledPolygons&) = delete;
    FilledPolygons& operator=(const FilledPolygons&) = delete;

private:
    GLint Mode[2] = {GL_FILL, GL_FILL};
};
