#pragma once

// Hands the heap's free pages back to the system. A scene frees tens of
// megabytes when it is left (particle records, meshes, driver buffers), but
// the allocator keeps freed heap memory for reuse, so the process would stay
// as large as the largest scene it has shown. Called after a scene is released.
void ReturnFreedMemory();
