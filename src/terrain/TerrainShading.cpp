#include "terrain/TerrainShading.h"

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <iostream>

#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/FilledPolygons.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/RenderedObject.h"
#include "terrain/HeightMap.h"

TerrainDeferredShading::TerrainDeferredShading(std::shared_ptr<Camera> camera, int width, int height)
    : SurfaceShader(std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/TerrainSurface.fs")),
      ShadingShader(std::make_shared<Shader>("Resources/Shaders/FullScreen.vs", "Resources/Shaders/TerrainShading.fs")),
      Id(NewGlName(glGenFramebuffers)),
      Quad(std::make_shared<FullScreenQuad>(std::move(camera), ShadingShader)) {
    // Full floats: world positions far from the origin, and the normal's bits.
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    Surface = AttachNewTexture(GL_COLOR_ATTACHMENT0, GL_RGBA32F, GL_RGBA, width, height);
    Depth = AttachNewTexture(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Out() << "Error: terrain surface targets failed to initialize correctly" << std::endl;
    GlState::BindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The ground textures keep the terrain's units, 0-4.
    for (unsigned unit = 0; unit < RenderedObject::ObjectTextureUnits; ++unit)
        ShadingShader->SetImageTexture(static_cast<int>(unit));
    GlState::UseProgram(0);
}

TerrainDeferredShading::~TerrainDeferredShading() = default;

void TerrainDeferredShading::DrawSurface(HeightMap& terrain) {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    glDisable(GL_BLEND);  // the targets hold values, not colours
    // Cleared without touching the clear colour the window's frames use.
    const GLfloat nothing[4] = {0.0f, 0.0f, 0.0f, 0.0f}, farthest = 1.0f;
    glClearBufferfv(GL_COLOR, 0, nothing);
    glClearBufferfv(GL_DEPTH, 0, &farthest);
    SurfaceShader->Use();
    terrain.RenderWith(*SurfaceShader);
    GlState::UseProgram(0);
    if (blending) glEnable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void TerrainDeferredShading::Shade(HeightMap& terrain) {
    ShadingShader->Use();
    ShadingShader->SetVec3("CameraPos", terrain.ObjectCamera->Transform->Position);
    ShadingShader->SetMat4("GridFromWorld", glm::inverse(terrain.Transform->ModelMatrix));
    ShadingShader->SetVec2("GridExtent", TerrainGridExtent(terrain.Grid));
    terrain.BindTextures();
    Surface->Bind(SurfaceUnit);
    Depth->Bind(DepthUnit);
    {
        // In wireframe the surface pass drew the terrain's edges; the quad
        // that shades them must still cover the window.
        const FilledPolygons filled;
        Quad->Render();
    }
    // Every unit it filled (UnbindTextures would clear only the active one).
    GlState::EmptyUnits(0, static_cast<unsigned>(terrain.Textures.size()));
    GlState::EmptyUnits(SurfaceUnit, 1);
    GlState::EmptyUnits(DepthUnit, 1);
    GlState::ActiveTexture(0);
    GlState::UseProgram(0);
}
