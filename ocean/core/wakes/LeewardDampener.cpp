#include "LeewardDampener.h"

#include <Marova/Configuration.h>

namespace Marova {

namespace {
float maximumDampeningVelocity = 10.0f; // shared by every dampener
}

LeewardDampener::LeewardDampener() : WaterDisturbance(LEEWARD_DAMPENER)
{
    Configuration::GetFloat("max-leeward-dampening-velocity", &maximumDampeningVelocity);
}

bool LeewardDampener::Update(double, double, const SeaFrame&)
{
    // A dampener goes only with its generator.
    return true;
}

double LeewardDampener::GetMaximumDampeningVelocity()
{
    return maximumDampeningVelocity;
}

} // namespace Marova
