#include "particles/SpriteDraw.h"

#include "gpu/DrawCounter.h"

void DrawParticleSprites(const VertexArray& vertexArray, unsigned count) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(vertexArray.Id);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    ++DrawCallCount;
    glBindVertexArray(0);
    glDisable(GL_PROGRAM_POINT_SIZE);
    glDepthMask(GL_TRUE);
}
