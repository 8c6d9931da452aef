/*
 * Projects a rotor's downdraught onto the sea and turns the hit into circular waves, a ring of
 * spray and fading foam decals. Update drives it all: it registers with the ocean's wake host on
 * first use, finds where the draught meets the water, sets the strength, then hands over to
 * UpdateDecals before it times waves and sprays. The decals belong to the ocean's host, so they
 * are given back in the destructor or simply forgotten in DetachOcean.
 */
#include <Marova/RotorWash.h>

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/Decal.h>

#include "base/LocalBasis.h"
#include "base/RandomNumberGenerator.h"
#include "WakeHost.h"
#include "WakeManager.h"
#include "WakeSprayGeometry.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {
}

RotorWash::RotorWash(Ocean* ocean, double rotorDiameter, bool spraysEnabled, bool decalsEnabled)
    : rotorDiameter_(rotorDiameter), ocean_(ocean), spraysEnabled_(spraysEnabled), decalsEnabled_(decalsEnabled)
{
    Environment* environment = ocean ? ocean->GetEnvironment() : nullptr;
    // Speeds and particle size are configured in metres and divided by the unit scale below. The
    // spray radius is a multiple of the rotor diameter, so it needs no conversion.
    const double u = environment ? environment->GetUnitScale() : 1.0;
    double washSize = 3.0;
    Configuration::GetDouble("wash-wave-generation-period", &wavePeriod_);
    Configuration::GetDouble("wash-spray-generation-period", &sprayPeriod_);
    Configuration::GetDouble("wash-size", &washSize);
    sprayRadius_ = washSize * rotorDiameter;
    Configuration::GetDouble("wash-wind-scale", &windScale_);
    Configuration::GetDouble("wash-decal-speed-limit", &decalSpeedLimit_);
    decalSpeedLimit_ /= u;
    Configuration::GetDouble("wash-phase-randomness", &phaseRandomness_);
    Configuration::GetDouble("wash-max-velocity", &maximumVelocity_);
    maximumVelocity_ /= u;
    Configuration::GetDouble("wash-spray-particle-size", &sprayParticleSize_);
    sprayParticleSize_ /= u;
    Configuration::GetFloat("wash-spray-transparency", &sprayTransparency_);
    Configuration::GetDouble("wash-wave-decay", &waveDecay_);
    Configuration::GetFloat("wash-decal-period", &decalPeriod_);
    Configuration::GetFloat("wash-decal-min-scale", &decalMinimumScale_);
    Configuration::GetFloat("wash-decal-max-scale", &decalMaximumScale_);
    Configuration::GetDouble("wash-decal-intensity", &decalIntensity_);
}

RotorWash::~RotorWash()
{
    // Update registers before it can create a decal, so an unregistered wash has none to remove.
    // After DetachOcean the null ocean ends the destructor here.
    if (!ocean_ || !registered_) return;
    WakeHost* host = ocean_->GetWakeHost();
    for (Decal*& decal : decals_) {
        host->RemoveDecal(decal);
        decal = nullptr;
    }
    host->UnregisterRotorWash(this);
}

void RotorWash::DetachOcean()
{
    // The ocean deletes the decals still on the water.
    for (Decal*& decal : decals_) decal = nullptr;
    ocean_ = nullptr;
}

void RotorWash::Update(const Vector3& p, const Vector3& direction, double velocity, double t)
{
    // Without an ocean there is nothing to register with or to wash.
    if (!ocean_) return;
    WakeHost* host = ocean_->GetWakeHost();
    if (!registered_) {
        host->RegisterRotorWash(this);
        registered_ = true;
    }

    Vector3 d = direction;
    d.Normalize();
    Vector3 hit;
    // When the draught misses the water, the strength, hit point and decals stay as the last hit
    // left them.
    if (!host->GetIntersection(p, d, hit, nullptr)) return;
    hitPoint_ = hit;

    // The draught weakens exponentially with its path: one rotor diameter above the water leaves
    // 37 percent of it, two leave 14 percent. The wind scale is applied after that, and the cap
    // last.
    const double g = std::exp(-(p - hit).Length() / rotorDiameter_) * windScale_;
    strength_ = std::min(g * velocity, maximumVelocity_);

    UpdateDecals(t, hit, g);

    WakeManager* wakes = ocean_->GetWakeManager();
    if (!wakes) return;
    Environment* environment = ocean_->GetEnvironment();
    RandomNumberGenerator* random = environment ? environment->GetRandomNumberGenerator() : nullptr;

    // A new random delay is drawn after each wave, so waves do not come at an even beat. With a
    // period of 1 s and a randomness of 0.2, the wait lies between 1 and 1.2 s.
    if (t - lastWaveTime_ > wavePeriod_ + randomPhase_) {
        lastWaveTime_ = t;
        wakes->AddCircularWave(strength_, hit, t, Vector3(), rotorDiameter_, waveDecay_, nullptr);
        if (random) randomPhase_ = random->UniformRandomDouble(0.0, phaseRandomness_ * wavePeriod_);
    }

    if (spraysEnabled_ && t - lastSprayTime_ > sprayPeriod_ && environment && random) {
        // Set before the intersection test, so a spray that misses the sea uses up its turn and is
        // not tried again on the next frame.
        lastSprayTime_ = t;
        Vector3 up, east, north;
        ComputeLocalBasis(environment->GetCoordinateSystem(), p, up, east, north);
        const Vector3 side = SprayCircleSide(up, east, d);
        const Vector3 across = side.Cross(d);
        const double theta = kTwoPi * random->UniformRandomDouble(0.0, 1.0);
        // Keeps sprays in the outer half of the radius, which makes a ring around the rotor and
        // leaves the middle empty.
        const double r = random->UniformRandomDouble(0.5, 1.0) * sprayRadius_;
        const Vector3 start = p + side * (r * std::cos(theta)) + across * (r * std::sin(theta));
        Vector3 sea;
        // The ring point starts at rotor height and is carried along the draught to find its own
        // place on the water.
        if (!host->GetIntersection(start, d, sea, nullptr)) return;
        wakes->AddSpray(WAKE_SPRAY, strength_, sea, SprayThrowDirection(p, sea, up), t, sprayParticleSize_,
                        sprayTransparency_, -1.0);
    }
}

void RotorWash::UpdateDecals(double t, const Vector3& hit, double g)
{
    if (!decalsEnabled_) return;
    WakeManager* wakes = ocean_->GetWakeManager();
    if (!wakes) return;

    // A speed needs two samples at different times, so the first call and a repeated time add
    // nothing and cannot divide by zero.
    if (lastDecalTime_ > 0.0 && t > lastDecalTime_) {
        speedHistory_[speedHistoryIndex_] = (hit - lastDecalPosition_).Length() / (t - lastDecalTime_);
        speedHistoryIndex_ = (speedHistoryIndex_ + 1) % kSpeedHistoryLength;
    }
    lastDecalPosition_ = hit;
    lastDecalTime_ = t;

    // A hovering rotor leaves a stronger mark than a moving one.
    double meanSpeed = 0.0;
    for (double speed : speedHistory_) meanSpeed += speed;
    meanSpeed /= kSpeedHistoryLength;
    // A mean speed of zero gives 1, half the limit gives 0.5, and the limit or more gives 0.
    // Averaging over the history keeps one jerky frame from making the mark flicker.
    const double hover = std::min(1.0, std::max(0.0, (decalSpeedLimit_ - meanSpeed) / decalSpeedLimit_));
    const double mark = std::min(1.0, std::max(0.0, hover * g * decalIntensity_));

    // A new mark starts when the current one is a third through its life, so marks overlap: a
    // period of 3 s starts one about each second. The slots are used in turn, and an existing
    // decal is moved instead of being replaced.
    if (t - decalStartTimes_[decalSlot_] > decalPeriod_ / 3.0) {
        decalSlot_ = (decalSlot_ + 1) % kDecalCount;
        decalStartTimes_[decalSlot_] = t;
        if (decals_[decalSlot_]) {
            decals_[decalSlot_]->SetPosition(hit);
        } else {
            decals_[decalSlot_] = ocean_->GetWakeHost()->AddDecal(wakes->GetRotorWashTexture(), rotorDiameter_, hit);
            // AddDecal may return null; the slot then stays empty until its next turn.
            if (decals_[decalSlot_]) decals_[decalSlot_]->SetAdditiveBlend(true);
        }
    }

    for (int slot = 0; slot < kDecalCount; ++slot) {
        Decal* decal = decals_[slot];
        if (!decal) continue;
        const float r = static_cast<float>(std::min(1.0, (t - decalStartTimes_[slot]) / decalPeriod_));
        // Alpha is zero at both ends of a decal's life, so it appears and vanishes smoothly.
        // Halfway, the curve gives 1 * 1.7 * 0.5 = 0.85, before strength and mark reduce it.
        const float alpha = std::sin(r * kPiF) * 1.7f * (1.0f - r) *
                            static_cast<float>(strength_ / maximumVelocity_) * static_cast<float>(mark);
        decal->SetAlpha(alpha);
        const float scale = decalMinimumScale_ + (decalMaximumScale_ - decalMinimumScale_) * r;
        decal->SetScale(scale, scale);
    }
}

} // namespace Marova
