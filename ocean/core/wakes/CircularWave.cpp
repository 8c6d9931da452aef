/*
 * Grows a ring with age and derives its height from the radius, then tells the caller through
 * Update's result whether the ring is still worth keeping. The limits sit in one settings object,
 * so making a new wave can change how existing ones behave.
 */
#include "CircularWave.h"

#include <Marova/Configuration.h>

#include "FastPower.h"

#include <algorithm>

namespace Marova {

namespace {

// Shared by every circular wave: re-read whenever one is made.
struct CircularWaveSettings {
    double minimumAmplitude = 0.01;
    double maximumAmplitude = 1.5;
    double scale = 1.0;
    double fadeInTime = 0.5;
};

CircularWaveSettings settings;

} // namespace

CircularWave::CircularWave() : WaterDisturbance(CIRCULAR_WAVE)
{
    Configuration::GetDouble("wake-circular-wave-min-amplitude", &settings.minimumAmplitude);
    Configuration::GetDouble("wake-circular-wave-max-amplitude", &settings.maximumAmplitude);
    Configuration::GetDouble("wake-circular-wave-scale", &settings.scale);
    Configuration::GetDouble("wake-fade-in-time", &settings.fadeInTime);
}

bool CircularWave::Update(double time, double unitScale, const SeaFrame&)
{
    const double age = time - creationTime;
    radius = age * expansionSpeed + initialRadius;
    double a = (wavelength / 7.0) * (1.0 / FastPower(radius / unitScale, decay)) * settings.scale;
    a = std::min(settings.maximumAmplitude / unitScale, a);
    // With a fade-in of 0.5, a ring aged 0.25 shows half its amplitude.
    amplitude = age > settings.fadeInTime ? a : age / settings.fadeInTime * a;
    // Tests the unfaded amplitude, so a new ring is not dropped while it is still fading in.
    return a > settings.minimumAmplitude * settings.scale / unitScale;
}

} // namespace Marova
