/*
 * Turns the figures of a seeding that ran out of budget into two sentences of advice: what was
 * made, what stopped it, and what to change. It keeps no state and only converts units. A single
 * test, the deck's steps against the budget's, decides in three places whether the initial steps
 * are named as a cause and as a remedy.
 */
#include "SeedingShortfall.h"

#include "Voxel.h"
#include "clouds/FixedFigure.h"

namespace Welkara {

std::string DescribeShortfall(const SeedingFigures& f)
{
    // At 73 bytes a record, 2,000,000 cells come to 146,000,000 bytes, printed below as 146 MB
    // (10^6 bytes each).
    const double recordBytes = f.cells * static_cast<double>(VoxelRecord::kBytes);
    // Fewer steps leave more cells only above the budget's own.
    const bool stepsBound = f.steps > f.budgetSteps;
    std::string text = "The " + f.typeName + " deck of " + FixedFigure(f.length / 1000.0, 1) + " x " +
                       FixedFigure(f.width / 1000.0, 1) + " km at density " + FixedFigure(f.density, 2) + " holds " +
                       std::to_string(f.clouds) + " clouds covering " + FixedFigure(f.coverage, 2) +
                       " of it: more would pass the " + FixedFigure(f.allowance, 0) + " voxels a seeding may grow";
    if (stepsBound)
        text += " at " + std::to_string(f.steps) + " initial steps a cloud (" + FixedFigure(f.budget, 0) + " at " +
                std::to_string(f.budgetSteps) + ")";
    // With steps to blame the remedies form a list of three, so a comma goes here and the "or"
    // comes with the last; otherwise the two are joined by "or".
    text += "; its clouds have " + FixedFigure(f.cells, 0) + ", " + FixedFigure(recordBytes / 1e6, 0) +
            " MB of the deck's record. A smaller or sparser deck" + (stepsBound ? ", " : " or ") +
            "larger voxels (\"" + f.typeName + "-voxel-dimension\")";
    if (stepsBound) text += " or fewer initial steps (\"" + f.typeName + "-initial-evolve\")";
    return text + " would fit more of it.";
}

} // namespace Welkara
