#pragma once

#include <ostream>
#include <sstream>
#include <string>

// The program's one diagnostics sink. Everything it tells the user goes
// through Log::Out() (standard output) or Log::Err() (standard error), with
// the texts it always had. A Log::Capture redirects both for as long as it
// lives, so a test reads what the code under test said without touching the
// process's streams.
namespace Log {

std::ostream& Out();
std::ostream& Err();

class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // What was written to each stream since the capture began.
    std::string Out() const { return OutText.str(); }
    std::string Err() const { return ErrText.str(); }

private:
    std::ostringstream OutText, ErrText;
    std::ostream* PreviousOut;
    std::ostream* PreviousErr;
};

}  // namespace Log
