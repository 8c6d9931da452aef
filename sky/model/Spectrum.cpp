/*
 * Starts each spectrum at zero and sets its samples to one value.
 */
#include "Spectrum.h"

namespace Welkara {

Spectrum::Spectrum()
{
    Fill(0.0);
}

Spectrum::~Spectrum() = default;

void Spectrum::Fill(double value)
{
    for (double& sample : samples)
        sample = value;
}

} // namespace Welkara
