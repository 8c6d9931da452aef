/*
 * Turns a body striking the sea into one ring wave and a burst of sprays. Trigger finds where the
 * path meets the water, converts the speed to a capped energy, adds the ring and then scatters
 * sprays over a disc of the body's size. The steps depend on each other: without a hit there is no
 * ring, and without a ring no spray.
 */
#include <Marova/Impact.h>

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>

#include "base/LocalBasis.h"
#include "base/RandomNumberGenerator.h"
#include "base/ValueChecks.h"
#include "WakeHost.h"
#include "WakeManager.h"
#include "WakeSprayGeometry.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

Impact::Impact(Ocean* ocean, double size, double mass, bool spraysEnabled, double spraySpeedScale)
    : size_(size), ocean_(ocean), spraysEnabled_(spraysEnabled), spraySpeedScale_(spraySpeedScale), mass_(mass)
{
    Configuration::GetInt("impact-num-sprays", &sprayCount_);
    Configuration::GetDouble("impact-energy-scale", &energyScale_);
    Configuration::GetDouble("impact-max-energy", &maximumEnergy_);
    Configuration::GetDouble("impact-spray-position-variation", &sprayPositionVariation_);
    Configuration::GetFloat("impact-spray-transparency", &sprayTransparency_);
    Configuration::GetDouble("impact-wave-decay", &waveDecay_);
    // A ring of infinite or negative energy never dies down, and its NaN
    // heights would fail every height query for the ocean's life.
    const bool sizeUsable = CheckNonNegative("Impact::Impact", "the size", size);
    const bool massUsable = CheckNonNegative("Impact::Impact", "the mass", mass);
    usable_ = sizeUsable && massUsable;
}

double Impact::ComputeEnergy(double speed) const
{
    // Energy grows with the square of the speed until the cap: twice the speed gives four times
    // the energy.
    return std::min(maximumEnergy_, mass_ * 0.5 * speed * speed * energyScale_);
}

void Impact::Trigger(const Vector3& p, const Vector3& direction, double speed, double t)
{
    if (speed <= 0.0 || !usable_) return;
    // A ring timed NaN would never die down either.
    if (!CheckFinite("Impact::Trigger", "the time", t)) return;
    Vector3 d = direction;
    d.Normalize();
    // Recorded before the intersection test, so a strike that misses the sea still updates it,
    // while hitPoint_ keeps its previous value.
    lastSpeed_ = speed;

    if (!ocean_) return;
    WakeHost* host = ocean_->GetWakeHost();
    Vector3 hit;
    if (!host->GetIntersection(p, d, hit, nullptr)) return;
    hitPoint_ = hit;
    WakeManager* wakes = ocean_->GetWakeManager();
    if (!wakes) return;

    // A strike whose ring the sea refuses throws no spray either.
    const double energy = ComputeEnergy(speed);
    if (!wakes->AddCircularWave(energy, hit, t, Vector3(), 0.0, waveDecay_, nullptr)) return;

    Environment* environment = ocean_->GetEnvironment();
    RandomNumberGenerator* random = environment ? environment->GetRandomNumberGenerator() : nullptr;
    if (!spraysEnabled_ || !random) return;
    Vector3 up, east, north;
    ComputeLocalBasis(environment->GetCoordinateSystem(), p, up, east, north);
    const Vector3 side = SprayCircleSide(up, east, d);
    const Vector3 across = side.Cross(d);
    for (int i = 0; i < sprayCount_; ++i) {
        const double theta = kTwoPi * random->UniformRandomDouble(0.0, 1.0);
        const double f = random->UniformRandomDouble(0.0, 1.0) + random->UniformRandomDouble(0.0, 1.0);
        // Folding the sum of two draws, such as 1.6 to 0.4, makes larger radii more likely in
        // proportion to r, which spreads the starts evenly over the disc's area.
        const double r = (f > 1.0 ? 2.0 - f : f) * size_; // triangular on [0, size]
        const Vector3 start = p + side * (r * std::cos(theta)) + across * (r * std::sin(theta));
        Vector3 sea;
        // Each start is cast along the strike direction on its own; one that misses the sea is
        // skipped and not redrawn, so fewer than sprayCount_ sprays may result.
        if (!host->GetIntersection(start, d, sea, nullptr)) continue;
        wakes->AddSpray(WAKE_SPRAY, energy * spraySpeedScale_, sea, SprayThrowDirection(p, sea, up), t, -1.0,
                        sprayTransparency_, sprayPositionVariation_);
    }
}

} // namespace Marova
