#pragma once
// Numbers in the decks' messages to the host (a seeding's shortfall), written
// alike whatever the process locale.
#include <string>

namespace Welkara {

// The value with that many decimals, in the "C" locale.
std::string FixedFigure(double value, int decimals);

} // namespace Welkara
