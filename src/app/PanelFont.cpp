#include "app/PanelFont.h"

const ImWchar* PanelGlyphRanges() {
    static const ImWchar ranges[] = {
        0x0020, 0x00FF,  // Basic Latin, Latin-1 (° × ± ² ·)
        0x0100, 0x017F,  // Latin Extended-A
        0x0370, 0x03FF,  // Greek (λ σ π)
        0x2000, 0x206F,  // General Punctuation (– — ‘ ’ “ ” • …)
        0x2190, 0x21FF,  // Arrows (← → ↑ ↓)
        0x2200, 0x22FF,  // Mathematical Operators (− ≈ ≤ ≥ √ ∞)
        0,
    };
    return ranges;
}
