// Compiled with the include root of one layer (see tests/CMakeLists.txt): it
// includes a header of the layer above gpu, so it compiles only with the
// roots of mesh and the layers over it.
#include "mesh/Shapes.h"

int main() { return 0; }
