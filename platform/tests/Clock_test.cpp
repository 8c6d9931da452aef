/*
 * Checks the tick, performance counter and wall clock readings against a real sleep, against each
 * other and against std::chrono.
 */
#include <HalvanePlatform/Clock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(Clock, CountersAdvanceWithTime)
{
    const std::uint32_t ticksBefore = Platform::MillisecondTicks();
    const std::int64_t countBefore = Platform::PerformanceCounter();
    // sleep_for waits at least the given time, which gives the lower bound of 30 ms; the upper
    // bounds are loose because a busy machine may wake the thread late.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t ticksAfter = Platform::MillisecondTicks();
    const std::int64_t countAfter = Platform::PerformanceCounter();

    // Unsigned difference: correct across the 2^32 wrap as well.
    EXPECT_GE(static_cast<std::uint32_t>(ticksAfter - ticksBefore), 30u);
    EXPECT_LT(static_cast<std::uint32_t>(ticksAfter - ticksBefore), 10000u);

    const std::int64_t frequency = Platform::PerformanceFrequency();
    ASSERT_GT(frequency, 0);
    const double seconds = static_cast<double>(countAfter - countBefore) / static_cast<double>(frequency);
    EXPECT_GE(seconds, 0.030);
    EXPECT_LT(seconds, 10.0);
}

TEST(Clock, ReadingsNeverGoBack)
{
    std::int64_t last = Platform::PerformanceCounter();
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t now = Platform::PerformanceCounter();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Clock, TicksAreTheMillisecondCountKeptToThirtyTwoBits)
{
    const std::int64_t counter = Platform::PerformanceCounter();
    const std::uint32_t ticks = Platform::MillisecondTicks();
    // Divides by the counts in a millisecond: at a frequency of 1000000000, a counter of
    // 2500000000 gives 2500. The counter is read before the ticks, so the unsigned difference
    // below does not wrap to a huge value.
    const auto fromCounter =
        static_cast<std::uint32_t>(counter / (Platform::PerformanceFrequency() / 1000));
    EXPECT_LE(static_cast<std::uint32_t>(ticks - fromCounter), 1000u);
}

TEST(Clock, WallClockIsInThePresentEra)
{
    const std::int64_t now = Platform::SecondsSinceEpoch();
    const auto reference = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_GT(now, 1600000000);
    // The two clocks are read one after the other, so a second may turn over in between.
    EXPECT_LE(std::abs(now - static_cast<std::int64_t>(reference)), 2);
}
