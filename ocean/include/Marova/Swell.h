#pragma once
// One swell of an environment, held by value.

namespace Marova {

struct Swell {
    float wavelength = 0.0f; // world units
    float height = 0.0f;     // world units
    float direction = 0.0f;  // radians
    float phase = 0.0f;      // radians
};

} // namespace Marova
