/*
 * Checks the library's default random generator against NextSeed, a second implementation of its
 * recurrence run in 64-bit arithmetic beside it. Doubles, floats and range integers come from the
 * same stream of raw values, each draw moving it on by one step, so a test can step its own copy
 * in time with the generator. Later tests compare a generator that draws with one that jumps
 * ahead, and check the integer threshold that stands for a comparison of doubles.
 */
#include <Welkara/DefaultRandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The sequence written out independently: next = (seed * 1103515245 + 12345) mod 2^31.
std::int64_t NextSeed(std::int64_t seed)
{
    const std::int64_t modulus = std::int64_t(1) << 31;
    // With seeds below 2^31 in size the product stays under about 2.4e18, so 64 bits cannot
    // overflow. A C++ remainder takes the dividend's sign: seed -1 gives -1103502900, which the
    // next line lifts to 1043980748.
    std::int64_t next = (seed * 1103515245 + 12345) % modulus;
    return next < 0 ? next + modulus : next;
}

TEST(DefaultRandomNumberGenerator, FollowsThe31BitSequence)
{
    for (int seed : {0, 1, 42, -1, 2147483647}) {
        Welkara::DefaultRandomNumberGenerator generator;
        generator.Seed(seed);
        std::int64_t expected = seed;
        for (int i = 0; i < 5; ++i) {
            expected = NextSeed(expected);
            // Raw values run up to 2^31 - 1, which is also the divisor, so the highest one gives
            // exactly 1.0.
            EXPECT_EQ(generator.UniformRandomDouble(), static_cast<double>(expected) / 2147483647.0)
                << "seed " << seed << " draw " << i;
        }
    }
}

TEST(DefaultRandomNumberGenerator, StartsAndResetsAtSeedZero)
{
    Welkara::DefaultRandomNumberGenerator fresh;
    EXPECT_EQ(fresh.UniformRandomDouble(), 12345.0 / 2147483647.0);

    Welkara::DefaultRandomNumberGenerator generator;
    generator.Seed(99);
    generator.UniformRandomDouble();
    generator.Reset();
    EXPECT_EQ(generator.UniformRandomDouble(), 12345.0 / 2147483647.0);
    // The draw before left the state at 12345, so the float comes from the value after it,
    // narrowed only once the division is done in double.
    EXPECT_EQ(generator.UniformRandomFloat(), static_cast<float>(NextSeed(12345) / 2147483647.0));
}

TEST(DefaultRandomNumberGenerator, SameSeedSameSequence)
{
    Welkara::DefaultRandomNumberGenerator a, b;
    a.Seed(1234);
    b.Seed(1234);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.UniformRandomFloat(), b.UniformRandomFloat());
        EXPECT_EQ(a.UniformRandomIntRange(0, 1000), b.UniformRandomIntRange(0, 1000));
    }
}

TEST(DefaultRandomNumberGenerator, IntRangeSwapsBoundsAndTakesTheRemainder)
{
    Welkara::DefaultRandomNumberGenerator generator;
    std::int64_t seed = 0;
    bool seen[8] = {};
    for (int i = 0; i < 200; ++i) {
        seed = NextSeed(seed);
        // The bounds are swapped to 3..7, five values: the first raw value, 12345, has remainder 0
        // and gives 3.
        const int value = generator.UniformRandomIntRange(7, 3);
        EXPECT_EQ(value, 3 + static_cast<int>(seed % 5));
        // ASSERT ends the test before a value out of range could index past the eight entries of
        // seen.
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 7);
        seen[value] = true;
    }
    for (int v = 3; v <= 7; ++v) EXPECT_TRUE(seen[v]) << v;

    for (int i = 0; i < 20; ++i) EXPECT_EQ(generator.UniformRandomIntRange(5, 5), 5);
}

TEST(DefaultRandomNumberGenerator, AJumpLeavesTheSequenceWhereDrawingThroughWould)
{
    for (std::uint64_t draws : {0ull, 1ull, 2ull, 3ull, 7ull, 64ull, 1000ull, 123457ull}) {
        Welkara::DefaultRandomNumberGenerator drawn, jumped;
        drawn.Seed(-5);
        jumped.Seed(-5);
        for (std::uint64_t i = 0; i < draws; ++i) drawn.UniformRandomDouble();
        jumped.Discard(draws);
        EXPECT_EQ(jumped.UniformRandomDouble(), drawn.UniformRandomDouble()) << draws << " draws";
    }
    // Past the sequence's period of 2^31 the generator is back where it was.
    Welkara::DefaultRandomNumberGenerator generator, again;
    generator.Seed(77);
    again.Seed(77);
    generator.Discard(std::uint64_t(1) << 31);
    EXPECT_EQ(generator.NextValue(), again.NextValue());
    // Jumps compose like the draws they stand for.
    generator.Apply(Welkara::DefaultRandomNumberGenerator::JumpOver(5));
    // Jumps of 5 and 6 must equal one Discard(11). Both generators start level here, as each has
    // drawn one value since the full period.
    generator.Apply(Welkara::DefaultRandomNumberGenerator::JumpOver(6));
    again.Discard(11);
    EXPECT_EQ(generator.NextValue(), again.NextValue());
}

TEST(DefaultRandomNumberGenerator, CountBelowSplitsTheRawDrawsAsTheDoublesCompare)
{
    using Generator = Welkara::DefaultRandomNumberGenerator;
    EXPECT_EQ(Generator::CountBelow(0.0), 0u);
    EXPECT_EQ(Generator::CountBelow(-1.0), 0u);
    EXPECT_EQ(Generator::CountBelow(1.0), 2147483647u) << "only the top value reaches 1";
    EXPECT_EQ(Generator::CountBelow(2.0), 2147483648u);
    for (double p : {1e-9, 0.002, 0.08f * 0.37, 0.15, 0.5, 0.6 * 0.999, 1.0 - 1e-12}) {
        const std::uint32_t count = Generator::CountBelow(p);
        // A zero count would wrap around in the unsigned count - 1. The two checks pin the
        // boundary: for p = 0.5, 1073741823 / 2147483647 is below p and 1073741824 / 2147483647 is
        // not, so the count is 1073741824.
        ASSERT_GT(count, 0u);
        EXPECT_LT((count - 1) / Generator::kDivisor, p) << p;
        EXPECT_GE(count / Generator::kDivisor, p) << p;
    }
}

} // namespace
