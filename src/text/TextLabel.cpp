/*
 * Draws lines of text as textured quads, one per character, from bitmaps rendered with FreeType.
 * The constructor takes a glyph set for its font and pixel size, shared with other live labels,
 * and copies its glyph map. Draw lays the text out afresh, sends the uniforms that changed,
 * refills one vertex buffer and issues a draw for each letter, after an optional outline pass.
 * When the font cannot be used, Ready stays false and Draw returns at once. A GL context must be
 * current throughout.
 */
#include "text/TextLabel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <iterator>
#include <limits>

#include "core/Log.h"
#include "gpu/AssetTable.h"
#include "gpu/DrawCounter.h"
#include "gpu/Files.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"

// Moves a pen from position.x by the scaled advance of each glyph. Y is the quad's lower edge, so
// the part of a bitmap below the baseline hangs under position.y: with height 20, bearing 15,
// scale 1 and position.y 100 the quad runs from 95 to 115.
TextLayout LayoutText(const std::string& text, GlyphMap& glyphs, glm::vec2 position, glm::vec2 scale) {
    TextLayout layout;
    layout.Quads.reserve(text.size());
    float penX = position.x;
    for (const char c : text) {
        const auto code = static_cast<signed char>(c);
        const Glyph& g = glyphs[code];  // absent: a zero glyph is entered
        GlyphQuad quad;
        quad.Code = code;
        quad.X = penX + static_cast<float>(g.Bearing.x) * scale.x;
        quad.Y = position.y - static_cast<float>(g.Size.y - g.Bearing.y) * scale.y;
        quad.W = static_cast<float>(g.Size.x) * scale.x;
        quad.H = static_cast<float>(g.Size.y) * scale.y;
        quad.PenOffset = penX - position.x;
        layout.Quads.push_back(quad);
        penX += static_cast<float>(g.Advance) * scale.x;
    }
    layout.Width = penX - position.x;
    return layout;
}

bool HasVisibleGlyph(const GlyphMap& glyphs) {
    for (int c = 33; c < 127; ++c) {
        const auto found = glyphs.find(static_cast<signed char>(c));
        if (found != glyphs.end() && found->second.Size.x > 0 && found->second.Size.y > 0) return true;
    }
    return false;
}

glm::mat4 LabelProjection() { return glm::ortho(-960.0f, 960.0f, -540.0f, 540.0f, 0.0f, 100.0f); }

namespace {

// Sets in use by live labels, keyed by font path and pixel size. Only weak
// references: a set (and its GL textures) lives exactly as long as the
// labels holding it.
AssetTable<const GlyphSet>& GlyphSets() {
    static AssetTable<const GlyphSet> sets;
    return sets;
}

// Needs GL_UNPACK_ALIGNMENT at 1, which the label's constructor sets before asking for a set. With
// GL's default of 4, a bitmap 5 bytes wide would be read in steps of 8 and come out skewed.
std::shared_ptr<GlyphSet> RasteriseGlyphSet(const std::string& fontPath, glm::ivec2 pixelSize) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        Log::Out() << "FreeType Error: Could not init FreeType LIibrary" << std::endl;
        return nullptr;
    }
    FT_Face face;
    // Only a regular file is opened: a named pipe would block for ever.
    if (!ReadableOrReported(fontPath) || FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        Log::Out() << "Freetype Error: Filed to Load Font: " << fontPath << std::endl;
        FT_Done_FreeType(library);
        return nullptr;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize.x), static_cast<FT_UInt>(pixelSize.y));

    auto set = std::make_shared<GlyphSet>();
    for (int c = 0; c < 128; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER)) {
            Log::Out() << "FreeType Error: Failed to laod Glyph: " << static_cast<char>(c) << std::endl;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        GlState::BindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(slot->bitmap.width),
                     static_cast<GLsizei>(slot->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, slot->bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // FreeType gives the advance in 1/64 pixel, so the shift keeps whole pixels: 1350 becomes
        // 21. A space has an empty bitmap but still needs its entry, since the advance moves the
        // pen.
        set->Glyphs[static_cast<signed char>(c)] =
            Glyph{texture,
                  {static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows)},
                  {slot->bitmap_left, slot->bitmap_top},
                  static_cast<unsigned>(slot->advance.x >> 6)};
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // A truncated font still opens as a face, but its glyphs render empty:
    // without this check the labels would just vanish without a word.
    if (!HasVisibleGlyph(set->Glyphs)) {
        // Returning here drops the last reference to the set, whose destructor deletes the
        // textures made above.
        Log::Out() << "FreeType Error: Font has no visible glyphs (damaged or truncated?): " << fontPath << std::endl;
        return nullptr;
    }
    return set;
}

}  // namespace

GlyphSet::~GlyphSet() {
    for (const auto& [code, glyph] : Glyphs)
        if (glyph.TextureId != 0) GlState::DeleteTexture(glyph.TextureId);
}

std::shared_ptr<const GlyphSet> AcquireGlyphSet(const std::string& fontPath, glm::ivec2 pixelSize) {
    // Settled before the key is built, so that 0 x 48 and 48 x 48 both end in "@48x48" and share
    // one set.
    if (pixelSize.x == 0) pixelSize.x = pixelSize.y;
    const std::string key = fontPath + "@" + std::to_string(pixelSize.x) + "x" + std::to_string(pixelSize.y);
    return GlyphSets().Get(key, [&]() {
        std::shared_ptr<const GlyphSet> set = RasteriseGlyphSet(fontPath, pixelSize);
        return std::make_pair(set, set != nullptr);
    });
}

// Bounds starts as an estimate of 27 units per character, 270 for ten, until the first Draw
// measures the text.
TextLabel::TextLabel(const std::string& text, const std::string& fontPath, glm::ivec2 pixelSize, glm::vec2 position,
                     glm::vec3 color, glm::vec2 scale)
    : Text(text),
      TextColor(color),
      Scale(scale),
      Position(position),
      Bounds(position.x, position.y, 27.0f * static_cast<float>(text.size()), 35.0f) {
    DrawMode = GL_TRIANGLES;
    TextShader = std::make_shared<Shader>("Resources/Shaders/Text.vs", "Resources/Shaders/Text.fs");
    ProjectionMat = LabelProjection();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // glyph rows are tightly packed bytes

    GlyphTextures = AcquireGlyphSet(fontPath, pixelSize);
    if (!GlyphTextures) return;
    // A copy, because LayoutText enters zero glyphs for absent codes and the shared set is const.
    // It holds texture names only; GlyphTextures keeps the textures alive.
    Glyphs = GlyphTextures->Glyphs;

    VertexArrayId.Reset(NewGlName(glGenVertexArrays));
    VertexBufferId.Reset(NewGlName(glGenBuffers));
    glBindVertexArray(VertexArrayId);
    glBindBuffer(GL_ARRAY_BUFFER, VertexBufferId);
    // Room for one quad, 6 vertices of x, y, u and v, to match the initial QuadCapacity of 1. The
    // vertex array refers to the buffer by name, so Draw can enlarge the storage without setting
    // the attribute again.
    glBufferData(GL_ARRAY_BUFFER, 6 * 4 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    Ready = true;
}

void TextLabel::Draw() {
    if (!Ready) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TextShader->Use();

    // Everything but the pen offset is the same for every letter of the
    // label, and mostly the same from frame to frame: sent when it changed.
    const SentUniforms now{ProjectionMat,
                           TextColor,
                           Bounds.z,
                           Position.x + 960.0f,
                           Bounds.z + Position.x + 960.0f,
                           ScrollPhase,
                           Sent ? Sent->Padding : std::numeric_limits<float>::quiet_NaN(),
                           Marquee ? 1 : 0};
    // Bounds.z above is the width from the previous Draw, or the constructor's estimate, because
    // Bounds is renewed after the letters. Padding begins as NaN, which equals nothing, so the
    // first UseGlyph is sure to send it.
    if (!Sent) TextShader->SetInt("TextTexture", 0);
    if (!Sent || now.TextColor != Sent->TextColor) TextShader->SetVec3("TextColor", now.TextColor);
    if (!Sent || now.ProjectionMat != Sent->ProjectionMat) TextShader->SetMat4("ProjectionMat", now.ProjectionMat);
    if (!Sent || now.Width != Sent->Width) TextShader->SetFloat("Width", now.Width);
    if (!Sent || now.MinX != Sent->MinX) TextShader->SetFloat("MinX", now.MinX);
    if (!Sent || now.MaxX != Sent->MaxX) TextShader->SetFloat("MaxX", now.MaxX);
    if (!Sent || now.Marquee != Sent->Marquee) TextShader->SetInt("Marquee", now.Marquee);
    if (!Sent || now.T != Sent->T) TextShader->SetFloat("T", now.T);
    if (!Sent) {
        TextShader->SetFloat("OutlineShade", OutlineShade);
        TextShader->SetFloat("OutlinePixels", OutlinePixels);
        TextShader->SetInt("Outline", 0);
    }
    // Stored before any letter is drawn, because UseGlyph reads and updates Sent->Padding.
    Sent = now;

    // One quad per letter, all written to the buffer at once.
    const TextLayout layout = LayoutText(Text, Glyphs, Position, Scale);
    std::vector<float> vertices;
    vertices.reserve(layout.Quads.size() * 24);
    for (const GlyphQuad& q : layout.Quads) {
        // Two triangles that share the diagonal from top left to bottom right. v is 0 at the top
        // edge, since the bitmap's top row is uploaded first and GL places that row at v = 0.
        const float quad[24] = {
            q.X, q.Y + q.H, 0.0f, 0.0f, q.X,       q.Y, 0.0f, 1.0f, q.X + q.W, q.Y,       1.0f, 1.0f,
            q.X, q.Y + q.H, 0.0f, 0.0f, q.X + q.W, q.Y, 1.0f, 1.0f, q.X + q.W, q.Y + q.H, 1.0f, 0.0f,
        };
        vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
    }
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    // The storage grows but never shrinks: five letters need 5 * 96 = 480 bytes, and three letters
    // later overwrite the first 288. Empty text uploads nothing.
    if (layout.Quads.size() > QuadCapacity) {
        QuadCapacity = layout.Quads.size();
        glNamedBufferData(VertexBufferId, bytes, vertices.data(), GL_DYNAMIC_DRAW);
    } else if (bytes > 0) {
        glNamedBufferSubData(VertexBufferId, 0, bytes, vertices.data());
    }

    glBindVertexArray(VertexArrayId);
    GlState::ActiveTexture(0);
    if (Outlined) DrawOutline(layout);
    for (size_t i = 0; i < layout.Quads.size(); ++i) {
        UseGlyph(layout.Quads[i]);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(6 * i), 6);
        ++DrawCallCount;
    }
    Bounds = glm::vec4(Position.x, Position.y, layout.Width, 35.0f);

    GlState::UseProgram(0);
    glBindVertexArray(0);
    GlState::BindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}

void TextLabel::DrawOutline(const TextLayout& layout) {
    // Each glyph eight times, pushed OutlinePixels out in eight directions
    // (a draw each), kept only where brighter than the shade. One instanced
    // draw per glyph would do, but llvmpipe then loses the glyphs drawn after
    // it in a multisampled window.
    TextShader->SetInt("Outline", 1);
    // GL_MIN ignores the blend factors and keeps the smaller value per channel: a fragment of 0.7
    // lowers a background of 0.9 to 0.7 and leaves one of 0.3 alone.
    glBlendEquation(GL_MIN);
    // The rim writes no depth: the glyphs drawn next at the same depth must
    // pass a depth test where it lies.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < layout.Quads.size(); ++i) {
        // Set once for all eight directions. Five outlined letters cost 40 draws here and 5 more
        // in Draw.
        UseGlyph(layout.Quads[i]);
        for (int direction = 0; direction < 8; ++direction) {
            TextShader->SetInt("OutlineDirection", direction);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(6 * i), 6);
            ++DrawCallCount;
        }
    }
    glDepthMask(depthWrites);
    // Draw's alpha blending of the letters relies on the additive equation.
    glBlendEquation(GL_FUNC_ADD);
    TextShader->SetInt("Outline", 0);
}

// Call only after Draw has filled Sent and LayoutText has given each code of the layout an entry
// in Glyphs.
void TextLabel::UseGlyph(const GlyphQuad& q) {
    if (!(q.PenOffset == Sent->Padding)) {
        TextShader->SetFloat("Padding", q.PenOffset);
        Sent->Padding = q.PenOffset;
    }
    GlState::BindTexture(GL_TEXTURE_2D, Glyphs[q.Code].TextureId);
}
