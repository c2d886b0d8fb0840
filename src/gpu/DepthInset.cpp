/*
 * Draws the inset between two halves of state handling: the current GL state is read first, then
 * changed for the draw, then written back from the locals. The constructor prepares the shader, an
 * empty vertex array and a sampler once, and Draw reuses them on each call.
 */
#include "gpu/DepthInset.h"

#include <glm/glm.hpp>

#include "gpu/FilledPolygons.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/StateGuards.h"
#include "gpu/Texture.h"

namespace {

GLint GlInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

DepthInset::DepthInset()
    : InsetShader(std::make_shared<Shader>("Resources/Shaders/DepthInset.vs", "Resources/Shaders/DepthInset.fs")),
      EmptyArray(NewGlName(glGenVertexArrays)),
      DepthValues(NewGlName(glGenSamplers)) {
    InsetShader->SetImageTexture(0);
    GlState::UseProgram(0);
    // A bound sampler overrides the texture's own parameters, so the raw depths can be read while
    // the texture keeps its comparison mode.
    glSamplerParameteri(DepthValues, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameteri(DepthValues, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(DepthValues, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(DepthValues, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(DepthValues, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

DepthInset::~DepthInset() = default;

void DepthInset::Draw(const Texture& depth, int x, int y, int width, int height) {
    const GLint program = GlInt(GL_CURRENT_PROGRAM), array = GlInt(GL_VERTEX_ARRAY_BINDING);
    // GL reports GL_TEXTURE0 plus the unit number, so GL_TEXTURE3 becomes 3. This must be read
    // before the switch to unit 0 below.
    const GLint activeUnit = GlInt(GL_ACTIVE_TEXTURE) - GL_TEXTURE0;
    GlState::ActiveTexture(0);
    // This query and the next answer for the active unit only, hence the switch to unit 0 first.
    const GLint unitTexture = GlInt(GL_TEXTURE_BINDING_2D);
    const GLint unitSampler = GlInt(GL_SAMPLER_BINDING);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST), culling = glIsEnabled(GL_CULL_FACE);
    const bool blend = glIsEnabled(GL_BLEND);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    InsetShader->Use();
    InsetShader->SetVec4("Box", glm::vec4(x, y, width, height));
    GlState::BindTexture(0, GL_TEXTURE_2D, depth.Id);
    glBindSampler(0, DepthValues);
    glBindVertexArray(EmptyArray);
    {
        const ViewportBox box(x, y, width, height);
        const FilledPolygons filled;
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    glBindVertexArray(static_cast<GLuint>(array));
    glBindSampler(0, static_cast<GLuint>(unitSampler));
    // Unit 0 gets its texture back before the caller's active unit is selected again.
    GlState::BindTexture(0, GL_TEXTURE_2D, static_cast<GLuint>(unitTexture));
    GlState::ActiveTexture(static_cast<unsigned>(activeUnit));
    GlState::UseProgram(static_cast<GLuint>(program));
    glDepthMask(depthMask);
    // These capabilities were all disabled above, so only those that were on need a call.
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (culling) glEnable(GL_CULL_FACE);
    if (blend) glEnable(GL_BLEND);
}
