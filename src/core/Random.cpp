#include "core/Random.h"

#include <cstdint>

namespace {
// The portable linear congruential generator from the C standard's example
// rand(); unsigned arithmetic, so the state wraps without overflow.
constexpr std::uint32_t InitialState = 1;
std::uint32_t State = InitialState;
}  // namespace

int RandomInt() {
    State = State * 1103515245u + 12345u;
    return static_cast<int>((State / 65536u) % 32768u);
}

float RandomUnit() { return static_cast<float>(RandomInt()) / 32767.0f; }

void ResetRandom() { State = InitialState; }
