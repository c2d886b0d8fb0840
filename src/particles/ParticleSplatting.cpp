/*
 * Draws particles without rasterising their sprites: a compute dispatch reads the particle
 * positions and adds into per-pixel sums, then a single triangle turns those sums into colour over
 * the bound frame buffer. The sums have to be zero when Draw starts; Allocate sets that up, and
 * Draw restores it by clearing them once the resolve has read them. Their size follows the
 * viewport, checked at the start of Draw. Blend, depth and culling state is queried before the
 * resolve changes it and put back at the end.
 */
#include "particles/ParticleSplatting.h"

#include "core/Camera.h"
#include "gpu/DrawCounter.h"
#include "gpu/FilledPolygons.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "particles/ParticleSystem_GPU.h"

namespace {

constexpr GLuint SumsBinding = 3;
// Draw derives its group count from this, so it has to change together with the shader's local
// size.
constexpr GLuint SplatGroupSize = 64;  // local size of ParticleSplat.cs

GLint GlInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

ParticleSplatting::ParticleSplatting()
    : SplatShader(std::make_shared<Shader>(ShaderCombo::Compute,
                                           std::vector<std::string>{"Resources/Shaders/ParticleSplat.cs"})),
      ResolveShader(
          std::make_shared<Shader>("Resources/Shaders/LayerComposite.vs", "Resources/Shaders/ParticleSplatResolve.fs")),
      EmptyArray(NewGlName(glGenVertexArrays)) {
    SplatShader->SetImageTexture(0);
    GlState::UseProgram(0);
}

ParticleSplatting::~ParticleSplatting() = default;

void ParticleSplatting::Allocate(int width, int height) {
    Sums.Reset(NewGlName(glCreateBuffers));  // created now: the named-buffer calls need an object
    // The cast comes first so that the product is formed in the pointer-sized type: 1920 x 1080
    // pixels need 33,177,600 bytes.
    const auto bytes = static_cast<GLsizeiptr>(width) * height * 4 * sizeof(GLuint);
    glNamedBufferData(Sums, bytes, nullptr, GL_DYNAMIC_COPY);
    // A null data pointer makes GL fill the buffer with zeros. The allocation above leaves its
    // contents undefined, and the splat pass adds to what is there.
    glClearNamedBufferData(Sums, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
    Width = width;
    Height = height;
}

void ParticleSplatting::Draw(const ParticleSystem_GPU& particles) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] != Width || viewport[3] != Height) Allocate(viewport[2], viewport[3]);
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);

    // Every particle's footprint into the sums.
    if (particles.ParticleTexture) particles.ParticleTexture->Bind(0);
    const Camera& camera = *particles.ParticleCamera;
    SplatShader->Use();
    SplatShader->SetMat4("PV", camera.Projection * camera.View);
    SplatShader->SetVec3("CameraPos", camera.Transform->Position);
    SplatShader->SetInt("Count", static_cast<int>(particles.Count));
    SplatShader->SetVec2("ViewportSize", glm::vec2(static_cast<float>(Width), static_cast<float>(Height)));
    SplatShader->SetVec2("PointSizeRange", glm::vec2(pointSizes[0], pointSizes[1]));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, particles.PositionBuffer->Id);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, SumsBinding, Sums);
    // Rounds up so that a partly filled last group still runs: 100 particles give (100 + 63) / 64
    // = 2 groups.
    glDispatchCompute((particles.Count + SplatGroupSize - 1) / SplatGroupSize, 1, 1);
    // Without this barrier the resolve could read sums that the dispatch has not finished writing.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
    if (particles.ParticleTexture) particles.ParticleTexture->Unbind();

    // The sums over the frame: premultiplied colour, blended "over".
    const GLint srcRgb = GlInt(GL_BLEND_SRC_RGB), dstRgb = GlInt(GL_BLEND_DST_RGB);
    const GLint srcAlpha = GlInt(GL_BLEND_SRC_ALPHA), dstAlpha = GlInt(GL_BLEND_DST_ALPHA);
    const bool blend = glIsEnabled(GL_BLEND), depthTest = glIsEnabled(GL_DEPTH_TEST),
               culling = glIsEnabled(GL_CULL_FACE);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glEnable(GL_BLEND);
    // The source factor is one because the colour already carries its alpha: 0.3 at alpha 0.5 over
    // 0.8 gives 0.3 + 0.5 x 0.8 = 0.7.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    ResolveShader->Use();
    ResolveShader->SetInt("Width", Width);
    glBindVertexArray(EmptyArray);
    {
        const FilledPolygons filled;
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++DrawCallCount;
    }
    glBindVertexArray(0);
    // The clear below counts as a buffer update, so shader access to the sums is ordered before it
    // with that barrier bit too.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    glClearNamedBufferData(Sums, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);

    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, SumsBinding, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glBlendFuncSeparate(static_cast<GLenum>(srcRgb), static_cast<GLenum>(dstRgb), static_cast<GLenum>(srcAlpha),
                        static_cast<GLenum>(dstAlpha));
    // Blending was switched on above, so only the off case needs work; depth test and culling are
    // the reverse.
    if (!blend) glDisable(GL_BLEND);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (culling) glEnable(GL_CULL_FACE);
    glDepthMask(depthMask);
    GlState::UseProgram(0);
}
