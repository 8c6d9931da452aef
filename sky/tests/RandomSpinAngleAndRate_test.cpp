// Random start angles and spin rates of billboards.
#include <Welkara/Extension/Billboard.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers UniformRandomFloat from a script.
class ScriptedGenerator : public Welkara::RandomNumberGenerator {
public:
    explicit ScriptedGenerator(std::deque<float> values) : values_(std::move(values)) {}
    float UniformRandomFloat() override
    {
        // front() on an empty deque is undefined, so a script needs one value for each float the
        // code under test draws.
        const float value = values_.front();
        values_.pop_front();
        return value;
    }
    double UniformRandomDouble() override { return 0.0; }
    int UniformRandomIntRange(unsigned, unsigned) override { return 0; }
    void Seed(int) override {}

private:
    std::deque<float> values_;
};

struct SpinCase {
    float angleDraw, rateDraw, maxRate;
    float angle, rate;
};

class RandomSpinAngleAndRateTest : public ::testing::TestWithParam<SpinCase> {};

TEST_P(RandomSpinAngleAndRateTest, AngleSpansATurnAndRateSpansPlusMinusTheMaximum)
{
    const SpinCase c = GetParam();
    // The order of the script fixes the order of the draws: the angle first, then the rate.
    ScriptedGenerator generator({c.angleDraw, c.rateDraw});
    // No case expects -1, so an output left unwritten fails.
    float angle = -1.0f, rate = -1.0f;
    Welkara::RandomSpinAngleAndRate(&generator, c.maxRate, &angle, &rate);
    EXPECT_FLOAT_EQ(angle, c.angle);
    EXPECT_FLOAT_EQ(rate, c.rate);
}

const float kTurn = static_cast<float>(2.0 * 3.14159265);

// The angle is draw * 2 pi and the rate (2 * draw - 1) * maxRate: a draw of 0.75 with maximum 2
// gives 1, and 0 with maximum 3 gives -3. A rate draw of 0.5 or a maximum of 0 comes to zero, for
// which 1e-6 is expected.
INSTANTIATE_TEST_SUITE_P(
    Draws, RandomSpinAngleAndRateTest,
    ::testing::Values(SpinCase{0.5f, 0.75f, 2.0f, kTurn / 2, 1.0f},
                      SpinCase{1.0f, 1.0f, 3.0f, kTurn, 3.0f},
                      SpinCase{0.25f, 0.0f, 3.0f, kTurn / 4, -3.0f},
                      // Exact zeros would lose the corner signs the shader decodes.
                      SpinCase{0.0f, 0.5f, 2.0f, 1e-6f, 1e-6f},
                      SpinCase{0.0f, 0.3f, 0.0f, 1e-6f, 1e-6f}));

} // namespace
