/*
 * Keeps one wind, either global or confined to an ellipsoid around a centre, and answers what
 * blows at a position. The setters refuse bad values and leave the stored ones as they were, and
 * GetWind reads what they stored.
 */
#include <Marova/WindFetch.h>

#include "base/LogMessage.h"

#include "base/ValueChecks.h"
#include "shared/Pi.h"

#include <cmath>

namespace Marova {

namespace {
} // namespace

void WindFetch::SetWind(double windSpeed, double windDirection)
{
    if (!CheckNonNegative("WindFetch::SetWind", "the wind speed", windSpeed)
        || !CheckFinite("WindFetch::SetWind", "the wind direction", windDirection))
        return;
    // A large angle only draws a warning; it is stored all the same.
    if (std::fabs(windDirection) > kTwoPi)
        LogMessage("You passed in a direction greater than += 2*PI. While this is technically OK, are you sure "
                   "you're passing in radians and not degrees?");
    speed = windSpeed;
    direction = windDirection;
}

void WindFetch::SetFetchLength(double length)
{
    if (CheckNonNegative("WindFetch::SetFetchLength", "the fetch length", length)) fetchLength = length;
}

void WindFetch::GetWind(const Vector3& position, double& windSpeed, double& windDirection, double& fetch) const
{
    double distance = 0.0;
    if (!isGlobal) {
        const Vector3 offset = position - center;
        const double ex = offset.x / radii.x, ey = offset.y / radii.y, ez = offset.z / radii.z;
        // Written as a negated "less than" so that a NaN, such as 0/0 from a zero radius at the
        // centre, counts as outside.
        if (!(ex * ex + ey * ey + ez * ez < 1.0)) {
            windSpeed = 0.0;
            windDirection = 0.0;
            fetch = 0.0;
            return;
        }
        distance = offset.Length();
    }
    windSpeed = speed;
    windDirection = direction;
    // Without a set fetch length the distance from the centre serves, which stays 0 for a global
    // wind.
    fetch = fetchLength > 0.0 ? fetchLength : distance;
}

void WindFetch::ConvertCompassDirection()
{
    const double angle = kHalfPi - direction;
    // Gives pi minus the old direction, wrapped into -pi/2 to 3pi/2: 0 becomes pi, and pi/2 stays.
    // A second call undoes the first, up to a full turn.
    direction = kHalfPi - std::atan2(-std::sin(angle), std::cos(angle));
}

} // namespace Marova
