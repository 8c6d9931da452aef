// The "N:" frame limit ends the process from inside a frame, with exit code
// 0, after stopping what the scene asked to be stopped first: a worker that
// grows the sky's decks would otherwise go on reading the sky's settings as
// the process's end destroys them.
#include "scene/FrameLimit.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(FrameLimitDeathTest, TheLimitStopsTheScenesWorkersAndEndsWithSuccess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_frameLimit = FrameCounter();
            CountDrawnFrame([] { std::fputs("workers stopped\n", stderr); });
            std::fputs("still running\n", stderr);
        },
        testing::ExitedWithCode(0), "workers stopped");
}
