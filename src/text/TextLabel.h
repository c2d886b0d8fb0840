#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "mesh/Mesh.h"

class Shader;

// One rasterised character: its texture, bitmap size, bearing and pen advance (pixels).
struct Glyph {
    GLuint TextureId = 0;
    glm::ivec2 Size{0};
    glm::ivec2 Bearing{0};
    unsigned Advance = 0;
};

// One line of text drawn over the scene in label coordinates (origin at the
// window centre, x right, y up, one unit per pixel).
class TextLabel : public Mesh {
public:
    TextLabel(const std::string& text, const std::string& fontPath, glm::ivec2 pixelSize, glm::vec2 position,
              glm::vec3 color, glm::vec2 scale);
    ~TextLabel() override;
    void Draw() override;
    glm::vec4 GetBounds() const { return Bounds; }

    bool Ready = false;
    std::string Text;
    glm::vec3 TextColor;
    glm::vec2 Scale;
    glm::vec2 Position;
    GLuint VertexArrayId = 0;
    GLuint VertexBufferId = 0;
    std::shared_ptr<Shader> TextShader;
    glm::mat4 ProjectionMat;
    std::map<signed char, Glyph> Glyphs;
    glm::vec4 Bounds;  // x, y, width, height as of the latest Draw
    float ScrollPhase = 0.0f;
    bool Marquee = false;
};
