#include "app/DriverPin.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace {

// glfwTerminate unloads the GL driver (Mesa's DRI driver, "*_dri.so"),
// whose data still points at two small blocks it allocated. Unloaded, those
// blocks look leaked, and LeakSanitizer cannot even name the library they
// came from, so no suppression can single them out. Kept loaded, they stay
// reachable from the driver's data and are not reported; a leak of the
// program's own still is.
int PinIfDriDriver(struct dl_phdr_info* info, size_t, void*) {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

}  // namespace
#endif

void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(PinIfDriDriver, nullptr);
#endif
}
