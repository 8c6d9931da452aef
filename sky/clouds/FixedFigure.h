#pragma once
// Numbers the decks write for the host (a seeding's shortfall, a cloud's file),
// written alike whatever the process locale.
#include <string>

namespace Welkara {

// The value with that many decimals, in the "C" locale.
std::string FixedFigure(double value, int decimals);

} // namespace Welkara
