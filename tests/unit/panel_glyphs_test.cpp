// Every text the panel can show is drawn with glyphs its font holds: a
// character outside the ranges the font is loaded with, or one the font file
// lacks, is drawn as "?" ("rebuilding…" read "rebuilding?").
//
// The texts are read from where they are declared: every string literal in
// the program's sources under src/ (the panel's own literals, each scene's
// settings labels, help, choices and guide texts, pass names, titles). A
// text declared elsewhere is covered by adding its folder to SourceFolders.
// Only the font is built (no GL context): the panel library rasterises its
// atlas on the CPU.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/PanelFont.h"

namespace fs = std::filesystem;

namespace {

const std::vector<fs::path> SourceFolders{"src"};

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The contents of the string literals of C++ source `text`, escapes as
// written except \u and \U, which are decoded into UTF-8. Comments and
// character literals are skipped; raw strings are read whole.
std::vector<std::string> StringLiterals(const std::string& text) {
    std::vector<std::string> literals;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (text[i] == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
            ++i;  // a digit separator (1'000), or the prefix of L'x', whose closing quote is one too
        } else if (text[i] == '\'') {
            std::size_t end = i + 1;
            while (end < n && text[end] != '\'' && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            i = end + 1;
        } else if (text.compare(i, 2, "R\"") == 0) {
            const std::size_t open = text.find('(', i + 2);
            const std::string delimiter = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t close = text.find(delimiter, open);
            literals.push_back(text.substr(open + 1, close - open - 1));
            i = close + delimiter.size();
        } else if (text[i] == '"') {
            std::string literal;
            std::size_t at = i + 1;
            while (at < n && text[at] != '"') {
                if (text[at] == '\\' && at + 1 < n && (text[at + 1] == 'u' || text[at + 1] == 'U')) {
                    const std::size_t digits = text[at + 1] == 'u' ? 4 : 8;
                    const unsigned long code = std::stoul(text.substr(at + 2, digits), nullptr, 16);
                    // UTF-8 of one code point.
                    if (code < 0x80) {
                        literal += static_cast<char>(code);
                    } else if (code < 0x800) {
                        literal += static_cast<char>(0xC0 | (code >> 6));
                        literal += static_cast<char>(0x80 | (code & 0x3F));
                    } else if (code < 0x10000) {
                        literal += static_cast<char>(0xE0 | (code >> 12));
                        literal += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        literal += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        literal += static_cast<char>(0xF0 | (code >> 18));
                        literal += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                        literal += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        literal += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    at += 2 + digits;
                    continue;
                }
                if (text[at] == '\\') literal += text[at++];
                literal += text[at++];
            }
            literals.push_back(literal);
            i = at + 1;
        } else {
            ++i;
        }
    }
    return literals;
}

// The code points of UTF-8 `text`; an invalid byte gives 0xFFFD.
std::vector<unsigned> CodePoints(const std::string& text) {
    std::vector<unsigned> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte < 0x80           ? 0
                          : (byte >> 5) == 0x6  ? 1
                          : (byte >> 4) == 0xE  ? 2
                          : (byte >> 3) == 0x1E ? 3
                                                : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) {
            points.push_back(0xFFFD);
            ++i;
            continue;
        }
        unsigned point = extra == 0 ? byte : byte & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}

TEST(PanelGlyphs, TheLiteralReaderFindsWhatTheSourceDeclares) {
    const std::string source =
        "// \"a comment\" is no text\n"
        "x = \"rebuilding\u2026\"; c = '\"'; n = 1'000; /* \"nor this\" */\n"
        "Tip(\"say \\\"hi\\\"\"); s = \"\\u00B0\"; r = R\"(raw \"text\")\";\n";
    EXPECT_EQ(StringLiterals(source),
              (std::vector<std::string>{"rebuilding\u2026", "say \\\"hi\\\"", "\u00B0", "raw \"text\""}));
    EXPECT_EQ(CodePoints("a\u00B0\u2026"), (std::vector<unsigned>{'a', 0xB0, 0x2026}));
}

TEST(PanelGlyphs, EveryCharacterOfTheProgramsTextsIsInThePanelFont) {
    ASSERT_TRUE(fs::is_regular_file(PanelFontFile)) << PanelFontFile << ": run scripts/setup.sh";
    // Where each character is first used, for the message.
    std::map<unsigned, std::string> used;
    for (const fs::path& folder : SourceFolders)
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            for (const std::string& literal : StringLiterals(ReadText(entry.path())))
                for (const unsigned point : CodePoints(literal))
                    if (point >= 0x20) used.emplace(point, entry.path().string() + ": \"" + literal + "\"");
        }
    ASSERT_TRUE(used.count(0x2026)) << "the panel's \"rebuilding…\" was not found: is the reader broken?";

    ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ImFont* font = atlas.AddFontFromFileTTF(PanelFontFile, 17.0f, nullptr, PanelGlyphRanges());
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(atlas.Build());
    std::set<unsigned> characters;
    for (const auto& [point, where] : used) {
        characters.insert(point);
        const bool drawable = point <= 0xFFFF && font->FindGlyphNoFallback(static_cast<ImWchar>(point)) != nullptr;
        EXPECT_TRUE(drawable) << "U+" << std::hex << std::uppercase << point << " has no glyph in the panel's font"
                              << " (add its range to PanelGlyphRanges, or write it otherwise), first used in " << where;
    }
    EXPECT_GT(characters.size(), 60u) << "too few characters read: is the reader broken?";
    ImGui::DestroyContext();
}

}  // namespace
