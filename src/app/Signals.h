#pragma once

// Signal dispositions of the program, set once at start:
// - SIGPIPE is ignored: output to a closed pipe (`renderdemo | head -1`) is
//   lost, and the program goes on;
// - SIGINT and SIGTERM first remove the temporary files a write in progress
//   has made, then end the program as the signal would have.
void InstallSignalHandlers();
