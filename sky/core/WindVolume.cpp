/*
 * Setters test a value before storing it, so a refused one returns false and leaves the previous
 * setting in place.
 */
#include <Welkara/WindVolume.h>

#include <cmath>

namespace Welkara {

WindVolume::~WindVolume() = default;

bool WindVolume::SetMinAltitude(double metres)
{
    if (std::isnan(metres)) return false;
    minAltitude_ = metres;
    return true;
}

bool WindVolume::SetMaxAltitude(double metres)
{
    if (std::isnan(metres)) return false;
    maxAltitude_ = metres;
    return true;
}

// The negated comparison refuses NaN too, since NaN fails every ordered comparison.
bool WindVolume::SetWindSpeed(double metresPerSecond)
{
    // A negative speed blows the other way, as hosts use it.
    if (!(std::fabs(metresPerSecond) <= kMaxWindSpeed)) return false;
    windSpeed_ = metresPerSecond;
    return true;
}

bool WindVolume::SetDirection(double degrees)
{
    if (!std::isfinite(degrees)) return false;
    // Stored without wrapping, so 370 stays 370.
    direction_ = degrees;
    return true;
}

} // namespace Welkara
