#pragma once
// One puff of a particle stratocumulus block: a cloud puff whose opacity
// comes from the coverage image under it and fades with the deck's visible
// fraction.
#include "clouds/cumulus/Metaball.h"

#include <cstdint>

namespace Welkara {

class StratocumulusPuff : public Metaball {
public:
    StratocumulusPuff(float gradient, std::uint8_t coverageValue, float randomValue)
        : gradient(gradient), coverageValue(coverageValue), randomValue(randomValue)
    {
    }

    // Opacity factor from the coverage image: 1 where the image is far
    // under the deck's threshold, falling to 0 at it.
    float gradient;
    float visibilityFade = 1.0f;
    // The image's value under the puff.
    std::uint8_t coverageValue;
    float randomValue;
};

} // namespace Welkara
