/*
 * Turns the distance a ship has covered since a segment was laid into the segment's amplitude, and
 * the ship's speed into a share of foam. Construction refreshes the shared settings, Update
 * recomputes the amplitude and returns whether the wake is still high enough to count, and
 * GetFoamFactor works from the speed the last Update stored.
 */
#include "KelvinWake.h"

#include <Marova/Configuration.h>
#include <Marova/WakeGenerator.h>
#include <Marova/WakeGeneratorParameters.h>

#include "FastPower.h"
#include "shared/Pi.h"

#include <algorithm>

namespace Marova {

namespace {

// Shared by every Kelvin wake: re-read whenever one is made.
struct KelvinWakeSettings {
    double fadeInTime = 0.5;
    double minimumAmplitude = 0.05;
    double maximumAmplitude = 1.5;
    double scale = 1.0;
    double gravity = 9.81;
};

KelvinWakeSettings settings;

// Ship speed over the speed of the wake's transverse crests.
constexpr double kSpeedRatio = 2.8286;

} // namespace

KelvinWake::KelvinWake() : WaterDisturbance(KELVIN_WAKE)
{
    Configuration::GetDouble("wake-fade-in-time", &settings.fadeInTime);
    Configuration::GetFloat("wake-kelvin-wave-foam-scale", &foamScale);
    Configuration::GetDouble("wake-kelvin-wave-min-amplitude", &settings.minimumAmplitude);
    Configuration::GetDouble("wake-kelvin-wave-max-amplitude", &settings.maximumAmplitude);
    Configuration::GetDouble("wake-kelvin-wave-scale", &settings.scale);
    Configuration::GetDouble("wave-gravity-force", &settings.gravity);
}

bool KelvinWake::Update(double time, double unitScale, const SeaFrame&)
{
    if (isStatic) return true;
    const double travelled = GetDistanceTravelled();
    if (travelled == 0.0) return true;
    // Stored as crest speed, so GetFoamFactor has to multiply by the ratio again. Without a
    // generator the last speed stays.
    if (source) speed = source->GetVelocity() / kSpeedRatio;

    // With a unit scale of 1, a ship at 10 m/s has crests at 3.54 m/s and a wavelength of about 8
    // m, so a seventh of it, 1.14 m, is the height before decay and scale.
    const double wavelength = kTwoPi * speed * speed / (settings.gravity / unitScale);
    double a = (wavelength / 7.0) * (1.0 / FastPower(travelled / unitScale, decay)) * settings.scale;
    a = std::min(settings.maximumAmplitude / unitScale, a);
    const double age = time - creationTime;
    amplitude = (age > settings.fadeInTime || settings.fadeInTime <= 0.0) ? a : age / settings.fadeInTime * a;
    // Tests the amplitude before fade-in, so a young segment is not given up while it is still
    // growing.
    return a > settings.minimumAmplitude * settings.scale / unitScale;
}

double KelvinWake::GetFoamFactor() const
{
    const double shipSpeed = std::max(speed * kSpeedRatio, 0.0);
    double minimum = 0.0, maximum = 1.0;
    if (source) {
        minimum = source->GetParameters().minFoamSpeed;
        maximum = source->GetParameters().maxFoamSpeed;
    }
    // The negated test also keeps an empty or inverted speed range away from the division below.
    if (!(maximum > minimum) || shipSpeed >= maximum) return 1.0;
    return std::clamp((shipSpeed - minimum) / (maximum - minimum), 0.0, 1.0);
}

} // namespace Marova
