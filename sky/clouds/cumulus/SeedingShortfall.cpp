#include "SeedingShortfall.h"

#include "Voxel.h"

#include <charconv>

namespace Welkara {

namespace {

// Fixed decimals in the "C" locale, whatever the process locale.
std::string Figure(double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

} // namespace

std::string DescribeShortfall(const SeedingFigures& f)
{
    const double recordBytes = f.cells * static_cast<double>(VoxelRecord::kBytes);
    // Fewer steps leave more cells only above the budget's own.
    const bool stepsBound = f.steps > f.budgetSteps;
    std::string text = "The " + f.typeName + " deck of " + Figure(f.length / 1000.0, 1) + " x " +
                       Figure(f.width / 1000.0, 1) + " km at density " + Figure(f.density, 2) + " holds " +
                       std::to_string(f.clouds) + " clouds covering " + Figure(f.coverage, 2) +
                       " of it: more would pass the " + Figure(f.allowance, 0) + " voxels a seeding may grow";
    if (stepsBound)
        text += " at " + std::to_string(f.steps) + " initial steps a cloud (" + Figure(f.budget, 0) + " at " +
                std::to_string(f.budgetSteps) + ")";
    text += "; its clouds have " + Figure(f.cells, 0) + ", " + Figure(recordBytes / 1e6, 0) +
            " MB of the deck's record. A smaller or sparser deck" + (stepsBound ? ", " : " or ") +
            "larger voxels (\"" + f.typeName + "-voxel-dimension\")";
    if (stepsBound) text += " or fewer initial steps (\"" + f.typeName + "-initial-evolve\")";
    return text + " would fit more of it.";
}

} // namespace Welkara
