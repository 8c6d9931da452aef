#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The analytic model behind the daylight sky. Stored as a 32-bit int.

namespace Welkara {

enum SkyModel {
    Preetham = 0,    // Perez distribution with the Preetham turbidity formulas
    HosekWilkie = 1, // Hosek-Wilkie (2012) in CIE XYZ; the default
};

} // namespace Welkara
