#pragma once

// Draw calls issued since the frame loop last reset the count. Every place
// that issues a draw adds one; the settings panel shows the frame's total.
inline unsigned DrawCallCount = 0;
