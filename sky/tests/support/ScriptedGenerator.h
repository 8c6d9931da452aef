#pragma once
// A random-number generator that answers from a script, for tests that pin
// down random draws: doubles and floats from the script, then the fixed
// value; int ranges give their low end. Counts what it hands out.
#include <Welkara/RandomNumberGenerator.h>

#include <deque>

namespace WelkaraTest {

class ScriptedGenerator : public Welkara::RandomNumberGenerator {
public:
    explicit ScriptedGenerator(double value = 0.5) : value(value) {}
    float UniformRandomFloat() override { return static_cast<float>(Next()); }
    double UniformRandomDouble() override { return Next(); }
    int UniformRandomIntRange(unsigned a, unsigned) override
    {
        ++picks;
        return static_cast<int>(a);
    }
    void Seed(int) override {}

    std::deque<double> script;
    double value;
    int draws = 0;
    int picks = 0;

private:
    double Next()
    {
        ++draws;
        if (script.empty()) return value;
        const double next = script.front();
        script.pop_front();
        return next;
    }
};

} // namespace WelkaraTest
