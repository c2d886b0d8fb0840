#include "app/Signals.h"

#include <signal.h>

#include "gpu/Files.h"

namespace {

extern "C" void EndOnSignal(int number) {
    RemoveTemporaryFiles();
    // The handler was reset to the default action on entry, which ends the
    // process with the status this signal gives once the handler returns.
    raise(number);
}

}  // namespace

void InstallSignalHandlers() {
    signal(SIGPIPE, SIG_IGN);
    for (const int number : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        action.sa_handler = EndOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(number, &action, nullptr);
    }
}
