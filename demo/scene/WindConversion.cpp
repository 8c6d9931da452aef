#include "WindConversion.h"

#include <cmath>

namespace {

// Both libraries count angles with pi to nine digits.
constexpr double kPi = 3.14159265;
constexpr double kDegreesToRadians = kPi / 180.0;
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
    // The sea's direction is the bearing the wind comes from, as the scene's
    // heading is: its waves run toward (-sin, -cos) of its east and north,
    // and its north is -z here.
    Marova::WindFetch fetch;
    fetch.SetWind(speed, heading * kDegreesToRadians);
    fetch.SetFetchLength(kFetchLength);
    return fetch;
}

double HeadingFromSea(double direction)
{
    // The sea reads its wind back within [-pi, pi]; the dialogs show 0 to 360.
    const double heading = std::fmod(direction * (180.0 / kPi), 360.0);
    return heading < 0.0 ? heading + 360.0 : heading;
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
