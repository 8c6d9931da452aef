#include "WindConversion.h"

#include <cmath>

namespace {

// Both libraries count angles with pi to nine digits.
constexpr double kPi = 3.14159265;
constexpr double kDegreesToRadians = kPi / 180.0;
constexpr double kQuarterTurn = kPi / 2.0;
// The band every wind of the sky fills, and the sea's fetch.
constexpr double kWindBandTop = 100000.0;
constexpr double kFetchLength = 100000.0;

} // namespace

Welkara::WindVolume SkyWind(double heading, double speed)
{
    Welkara::WindVolume volume;
    volume.SetMinAltitude(0.0);
    volume.SetMaxAltitude(kWindBandTop);
    volume.SetWindSpeed(speed);
    volume.SetDirection(heading);
    return volume;
}

Marova::WindFetch SeaWind(double heading, double speed)
{
    if (speed < 0.0) {
        speed = -speed;
        heading = std::fmod(heading + 180.0, 360.0);
    }
    Marova::WindFetch fetch;
    fetch.SetWind(speed, heading * kDegreesToRadians - kQuarterTurn);
    fetch.SetFetchLength(kFetchLength);
    return fetch;
}

double HeadingFromSea(double direction)
{
    return (direction + kQuarterTurn) * (180.0 / kPi);
}

Welkara::Matrix4 DriftedShadowMatrix(const Welkara::Matrix4& shadowMatrix, double heading, double speed,
    double seconds)
{
    // The sky moves its clouds by (-sin, 0, +cos) x speed x seconds. A point
    // of the terrain looks the shadow up where the cloud now over it was
    // when the map was made: back by that much.
    const double radians = heading * kDegreesToRadians;
    const double distance = speed * seconds;
    const Welkara::Matrix4 back(1, 0, 0, std::sin(radians) * distance,
                                0, 1, 0, 0,
                                0, 0, 1, -std::cos(radians) * distance,
                                0, 0, 0, 1);
    return shadowMatrix.Multiply(back);
}
