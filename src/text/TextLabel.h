#pragma once

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gpu/GlName.h"
#include "mesh/Mesh.h"

class Shader;

// One rasterised character: its texture, bitmap size, bearing and pen advance (pixels).
struct Glyph {
    GLuint TextureId = 0;
    glm::ivec2 Size{0};
    glm::ivec2 Bearing{0};
    unsigned Advance = 0;
};

// Glyph set keyed by character code (bytes 128-255 are negative and never rasterised).
using GlyphMap = std::map<signed char, Glyph>;

// Where one character of a label goes: its quad in label coordinates and the
// pen offset from the label start at which it was placed.
struct GlyphQuad {
    signed char Code;
    float X, Y, W, H;
    float PenOffset;
};

struct TextLayout {
    std::vector<GlyphQuad> Quads;  // one per character of the text
    float Width = 0.0f;            // pen travel over the whole text
};

// Lays out `text` from `position` with `scale`. Characters without a glyph get
// a zero glyph entered in `glyphs`: they draw nothing and take no space.
TextLayout LayoutText(const std::string& text, GlyphMap& glyphs, glm::vec2 position, glm::vec2 scale);

// True when any printable character other than the space (codes 33-126) has a
// non-empty bitmap; a damaged font renders every glyph empty.
bool HasVisibleGlyph(const GlyphMap& glyphs);

// The label projection: window centre at the origin, one unit per pixel.
glm::mat4 LabelProjection();

// The glyph textures of one font at one pixel size (character codes 0-127),
// shared by every label drawn with that font and size; the textures are
// deleted with the last label holding the set.
class GlyphSet {
public:
    GlyphSet() = default;
    ~GlyphSet();
    GlyphSet(const GlyphSet&) = delete;
    GlyphSet& operator=(const GlyphSet&) = delete;

    GlyphMap Glyphs;
};

// The glyph set of `fontPath` at `pixelSize` (a width of 0 means the
// height): the one a live label already holds, or a new one rasterised with
// FreeType. nullptr, after the failure message, when the font cannot be used.
std::shared_ptr<const GlyphSet> AcquireGlyphSet(const std::string& fontPath, glm::ivec2 pixelSize);

// One line of text drawn over the scene in label coordinates (origin at the
// window centre, x right, y up, one unit per pixel).
class TextLabel : public Mesh {
public:
    TextLabel(const std::string& text, const std::string& fontPath, glm::ivec2 pixelSize, glm::vec2 position,
              glm::vec3 color, glm::vec2 scale);
    void Draw() override;
    glm::vec4 GetBounds() const { return Bounds; }

    bool Ready = false;
    std::string Text;
    glm::vec3 TextColor;
    glm::vec2 Scale;
    glm::vec2 Position;
    VertexArrayName VertexArrayId;
    BufferName VertexBufferId;
    std::shared_ptr<Shader> TextShader;
    glm::mat4 ProjectionMat;
    GlyphMap Glyphs;   // this label's view of GlyphTextures (absent codes get zero glyphs)
    glm::vec4 Bounds;  // x, y, width, height as of the latest Draw
    float ScrollPhase = 0.0f;
    bool Marquee = false;
    // A thin dark rim around the glyphs that shows only over a background
    // brighter than OutlineShade (the title over snow); darker pixels,
    // as every designed view has under its title, stay as they are.
    bool Outlined = false;
    static constexpr float OutlineShade = 0.7f;
    static constexpr float OutlinePixels = 2.0f;
    std::shared_ptr<const GlyphSet> GlyphTextures;

private:
    // Uniform values the label's program holds from earlier draws; only
    // those that differ are sent again.
    struct SentUniforms {
        glm::mat4 ProjectionMat;
        glm::vec3 TextColor;
        float Width, MinX, MaxX, T, Padding;
        int Marquee;
    };
    // The outline pass of an Outlined label, before its glyphs.
    void DrawOutline(const TextLayout& layout);
    // The glyph's pen offset and texture, ready for its quad's draw.
    void UseGlyph(const GlyphQuad& quad);
    std::optional<SentUniforms> Sent;
    size_t QuadCapacity = 1;  // quads the vertex buffer holds
};
