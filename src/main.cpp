/*
 * Installs the signal handlers before parsing the arguments, then either reports on the command
 * line or runs the application with it.
 */
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/Signals.h"
#include "core/Log.h"

int main(int argc, char** argv) {
    InstallSignalHandlers();
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.Action != CommandAction::Run) return ReportCommandLine(line, Log::Out(), Log::Err());
    return RunApplication(line);
}
