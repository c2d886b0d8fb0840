/*
 * Nests one log capture inside another and checks that each line lands only in the innermost
 * capture alive when it was written, for both the output and error streams.
 */
#include <gtest/gtest.h>

#include "core/Log.h"

namespace {

TEST(Log, ACaptureTakesBothStreamsAndHandsThemBackToTheOneBeforeIt) {
    Log::Capture outer;
    Log::Out() << "outer out\n";
    {
        Log::Capture inner;
        Log::Out() << "inner out\n";
        Log::Err() << "inner err\n";
        EXPECT_EQ(inner.Out(), "inner out\n");
        EXPECT_EQ(inner.Err(), "inner err\n");
    }
    Log::Err() << "outer err\n";
    EXPECT_EQ(outer.Out(), "outer out\n") << "the inner capture kept what was said under it";
    EXPECT_EQ(outer.Err(), "outer err\n") << "and gave the streams back when it ended";
}

}  // namespace
