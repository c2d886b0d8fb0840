#pragma once

#include <imgui.h>

// The file the panel's font is loaded from.
inline constexpr const char* PanelFontFile = "Resources/Fonts/ARIAL.ttf";

// The characters the panel's font is loaded with (pairs of first and last
// code point, ending in 0): the panel library's default ranges hold only
// Basic Latin and Latin-1, so "…" showed as "?". These add the punctuation,
// arrows, mathematical signs and Greek letters a text in the panel may use.
// A test checks every string literal of the program against the font loaded
// with these ranges (tests/unit/panel_glyphs_test.cpp).
const ImWchar* PanelGlyphRanges();
