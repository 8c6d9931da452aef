#pragma once
// What a cumulus deck says when its seeding stopped at the budget of what a
// seeding may grow, short of its density: what it made, what it was asked,
// and the settings that would fit more of it.
#include <cstddef>
#include <string>

namespace Welkara {

struct SeedingFigures {
    std::string typeName;
    double length = 0.0, width = 0.0, density = 0.0;
    // Of the deck's box, 0 to 1.
    double coverage = 0.0;
    std::size_t clouds = 0;
    // The clouds' grid cells; the budget's cells at its steps, and the
    // cells it allowed clouds of their initial growth steps.
    double cells = 0.0, budget = 0.0, allowance = 0.0;
    int budgetSteps = 0, steps = 0;
};

std::string DescribeShortfall(const SeedingFigures& figures);

} // namespace Welkara
