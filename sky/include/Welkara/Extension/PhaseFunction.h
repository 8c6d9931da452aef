#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// How cloud puffs scatter light towards the eye, chosen by "phase-function".
#include <cstdint>

namespace Welkara {

enum class PhaseFunction : std::int32_t {
    Isotropic = 0,
    Anisotropic = 1,
    Lambertian = 2,
    Rayleigh = 3,
    HenyeyGreenstein = 4
};

} // namespace Welkara
