/*
 * Scales one accepted point of the unit disc into two normal numbers; each try takes two uniform
 * draws, so the generator advances by a varying amount per call.
 */
#include "GaussianPair.h"

#include "base/RandomNumberGenerator.h"

#include <cmath>

namespace Marova {

void DrawGaussianPair(RandomNumberGenerator& generator, float& first, float& second)
{
    float x1, x2, w;
    do {
        x1 = static_cast<float>(2.0 * generator.UniformRandomDouble(0.0, 1.0) - 1.0);
        x2 = static_cast<float>(2.0 * generator.UniformRandomDouble(0.0, 1.0) - 1.0);
        w = x1 * x1 + x2 * x2;
    } while (w >= 1.0f || w == 0.0f);
    const float f = std::sqrt(-2.0f * std::log(w) / w);
    first = f * x1;
    second = f * x2;
}

} // namespace Marova
