#include "text/TextLabel.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>
#include <iostream>

#include "gpu/Shader.h"
#include "gpu/DrawCounter.h"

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

    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::cout << "FreeType Error: Could not init FreeType LIibrary" << std::endl;
        return;
    }
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        std::cout << "Freetype Error: Filed to Load Font: " << fontPath << std::endl;
        FT_Done_FreeType(library);
        return;
    }
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize.x), static_cast<FT_UInt>(pixelSize.y));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // glyph rows are tightly packed bytes

    for (int c = 0; c < 128; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER)) {
            std::cout << "FreeType Error: Failed to laod Glyph: " << static_cast<char>(c) << std::endl;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(slot->bitmap.width),
                     static_cast<GLsizei>(slot->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, slot->bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        Glyphs[static_cast<signed char>(c)] =
            Glyph{texture,
                  {static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows)},
                  {slot->bitmap_left, slot->bitmap_top},
                  static_cast<unsigned>(slot->advance.x >> 6)};
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // A truncated font still opens as a face, but its glyphs render empty:
    // without this check the labels would just vanish without a word.
    if (!HasVisibleGlyph(Glyphs)) {
        std::cout << "FreeType Error: Font has no visible glyphs (damaged or truncated?): " << fontPath << std::endl;
        for (const auto& [code, glyph] : Glyphs)
            if (glyph.TextureId != 0) glDeleteTextures(1, &glyph.TextureId);
        Glyphs.clear();
        return;
    }

    glGenVertexArrays(1, &VertexArrayId);
    glGenBuffers(1, &VertexBufferId);
    glBindVertexArray(VertexArrayId);
    glBindBuffer(GL_ARRAY_BUFFER, VertexBufferId);
    glBufferData(GL_ARRAY_BUFFER, 6 * 4 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    Ready = true;
}

TextLabel::~TextLabel() {
    for (const auto& [code, glyph] : Glyphs)
        if (glyph.TextureId != 0) glDeleteTextures(1, &glyph.TextureId);
    if (VertexBufferId != 0) glDeleteBuffers(1, &VertexBufferId);
    if (VertexArrayId != 0) glDeleteVertexArrays(1, &VertexArrayId);
}

void TextLabel::Draw() {
    if (!Ready) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TextShader->Use();
    TextShader->SetVec3("TextColor", TextColor);
    TextShader->SetMat4("ProjectionMat", ProjectionMat);
    glBindVertexArray(VertexArrayId);

    const TextLayout layout = LayoutText(Text, Glyphs, Position, Scale);
    for (const GlyphQuad& q : layout.Quads) {
        TextShader->SetFloat("Width", Bounds.z);
        TextShader->SetFloat("Padding", q.PenOffset);
        TextShader->SetFloat("MinX", Position.x + 960.0f);
        TextShader->SetFloat("MaxX", Bounds.z + Position.x + 960.0f);
        TextShader->SetInt("Marquee", Marquee ? 1 : 0);
        TextShader->SetFloat("T", ScrollPhase);
        const float vertices[6][4] = {
            {q.X, q.Y + q.H, 0.0f, 0.0f},       {q.X, q.Y, 0.0f, 1.0f}, {q.X + q.W, q.Y, 1.0f, 1.0f},
            {q.X, q.Y + q.H, 0.0f, 0.0f},       {q.X + q.W, q.Y, 1.0f, 1.0f},
            {q.X + q.W, q.Y + q.H, 1.0f, 0.0f},
        };
        glBindBuffer(GL_ARRAY_BUFFER, VertexBufferId);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Glyphs[q.Code].TextureId);
        TextShader->SetInt("TextTexture", 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++DrawCallCount;
    }
    Bounds = glm::vec4(Position.x, Position.y, layout.Width, 35.0f);

    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
}
