#pragma once

// Program-wide pseudo-random generator: yields 0..32767 and starts from the
// same state on every run, so particle layouts and sphere angles repeat.
// (The C library's rand() ranges to 2^31-1 on glibc, hence our own.)
int RandomInt();

// Next value scaled to [0, 1]: RandomInt() / 32767.
float RandomUnit();

// Puts the generator back to its start-up state (tests only).
void ResetRandom();
