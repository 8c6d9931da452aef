/*
 * Checks the shared generator behind CRand and CSRand, and separate CRandom objects, against known
 * Windows values and against each other under concurrent use.
 */
#include <HalvanePlatform/CRandom.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

// The Windows C run time's rand() after srand(1) (also its state at start).
static const int kSeedOneSequence[] = {41, 18467, 6334, 26500, 19169};

TEST(CRand, StartsSeededWithOneAndReseeds)
{
    // No seed is set first, so this relies on nothing in the process having seeded or drawn from
    // the shared generator before.
    for (int expected : kSeedOneSequence)
        EXPECT_EQ(Platform::CRand(), expected);
    Platform::CSRand(0);
    EXPECT_EQ(Platform::CRand(), 38);
    Platform::CSRand(1);
    for (int expected : kSeedOneSequence)
        EXPECT_EQ(Platform::CRand(), expected);
}

TEST(CRandom, FollowsTheWindowsSequenceWithinItsRange)
{
    Platform::CRandom random;
    for (int expected : kSeedOneSequence)
        EXPECT_EQ(random.Next(), expected);
    random.Seed(1);
    EXPECT_EQ(random.Next(), 41);
    for (int i = 0; i < 100000; ++i) {
        const int value = random.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, Platform::kCRandMax);
    }
}

TEST(CRand, ThreadsShareOneSequenceWithoutLosingDraws)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    Platform::CSRand(7);
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends to its own vector, and drawn already has its full size, so the
        // threads meet only in CRand.
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i)
                drawn[t].push_back(Platform::CRand());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> all;
    for (const std::vector<int>& values : drawn)
        all.insert(all.end(), values.begin(), values.end());
    Platform::CRandom reference(7);
    std::vector<int> expected;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.push_back(reference.Next());
    // Which thread gets which draw varies, so both lists of 80000 values are sorted before they
    // are compared. A draw handed out twice would leave them unequal.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}
