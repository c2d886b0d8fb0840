/*
 * Keeps the two current stream pointers in function statics. A capture saves and later restores
 * them, so nested captures must end in the reverse order of their start.
 */
#include "core/Log.h"

#include <iostream>

namespace {

std::ostream*& OutSink() {
    static std::ostream* sink = &std::cout;
    return sink;
}

std::ostream*& ErrSink() {
    static std::ostream* sink = &std::cerr;
    return sink;
}

}  // namespace

namespace Log {

std::ostream& Out() { return *OutSink(); }
std::ostream& Err() { return *ErrSink(); }

Capture::Capture() : PreviousOut(OutSink()), PreviousErr(ErrSink()) {
    OutSink() = &OutText;
    ErrSink() = &ErrText;
}

Capture::~Capture() {
    OutSink() = PreviousOut;
    ErrSink() = PreviousErr;
}

}  // namespace Log
