#pragma once

// In a sanitized build, keeps the loaded GL driver (Mesa's "*_dri.so") in
// memory past glfwTerminate, so LeakSanitizer still sees the blocks the
// driver keeps until exit as reachable and can name their library. Call it
// once the driver is loaded. Does nothing in other builds.
void KeepGlDriverLoaded();
