/*
 * Turns a ship's successive positions into its wakes: bow wave, stern waves, propeller wash,
 * sprays and the calm lee of the hull. The caller feeds Update each frame; it registers the
 * generator, works out points along the hull and passes them to the ocean's wake manager.
 * LayWashSegment and AddSprays run from there and rely on its checks for an ocean and a wake
 * manager. What is laid depends on distance and time since the last one, so the remembered points
 * and times must be updated together with each item laid.
 */
#include <Marova/WakeGenerator.h>

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>

#include "base/LocalBasis.h"
#include "base/LogMessage.h"
#include "base/RandomNumberGenerator.h"
#include "WakeHost.h"
#include "WakeManager.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

constexpr double kMetresPerSecondPerKmh = 0.2777777777777778;

// Goes up on a generator's first working Update and down in its destructor or in DetachOcean. The
// registered_ flag keeps one generator from being counted or removed twice.
int registeredGenerators = 0; // process-wide

Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

} // namespace

WakeGenerator::WakeGenerator(Ocean* ocean, const WakeGeneratorParameters& parameters) : ocean_(ocean)
{
    // The generator stays usable as an empty shell: with a null ocean, Update records positions
    // and speed but makes no wakes.
    if (!ocean) {
        LogMessage("Null Ocean object passed into WakeGenerator!");
        return;
    }
    parameters_ = parameters;
    Environment* environment = ocean->GetEnvironment();
    const double u = environment ? environment->GetUnitScale() : 1.0;

    // Five times the root of the length in metres, in km/h, then converted to world units per
    // second. At a unit scale of 1, a 100 m hull gets 50 km/h, or 13.9 m/s.
    hullSpeed_ = std::sqrt(u * parameters_.length) * 5.0 * kMetresPerSecondPerKmh / u;
    minimumSegmentLength_ = 10.0;
    Configuration::GetDouble("min-prop-wash-segment-length", &minimumSegmentLength_);
    minimumSegmentLength_ /= u;
    Configuration::GetDouble("wake-wave-decay", &waveDecay_);
    Configuration::GetDouble("wake-spray-position-variation", &sprayPositionVariation_);
    sprayPositionVariation_ /= u;
    Configuration::GetDouble("wake-wave-curve-generation-factor", &curveFactor_);
    Configuration::GetDouble("wake-spray-cull-distance", &sprayCullDistance_);
    sprayCullDistance_ /= u;
    Configuration::GetDouble("wave-gravity-force", &gravity_);
    gravity_ /= u;
    double maximumDistance = 0.0;
    // A distance left at zero turns the culling in Update off.
    Configuration::GetDouble("max-wake-generator-distance", &maximumDistance);
    maximumDistance /= u;
    maximumDistanceSquared_ = maximumDistance * maximumDistance;
    Configuration::GetInt("wake-generator-distance-threshold", &distanceThreshold_);
}

WakeGenerator::~WakeGenerator()
{
    if (registered_) {
        if (ocean_) ocean_->GetWakeHost()->UnregisterWakeGenerator(this);
        --registeredGenerators;
        registered_ = false;
    }
    // The manager holds pointers to this generator in its bow wave and dampener, so they have to
    // go before the generator does.
    if (staticsAdded_ && ocean_) {
        if (WakeManager* wakes = ocean_->GetWakeManager()) {
            wakes->RemoveWakeGenerator(this);
            wakes->RemoveLeewardDampener(this);
        }
    }
}

void WakeGenerator::DetachOcean()
{
    // A generator the ocean forgets no longer counts towards the distance
    // culling threshold.
    if (registered_) --registeredGenerators;
    registered_ = false;
    ocean_ = nullptr;
}

int WakeGenerator::GetRegisteredCount()
{
    return registeredGenerators;
}

Environment* WakeGenerator::GetEnvironment() const
{
    return ocean_ ? ocean_->GetEnvironment() : nullptr;
}

// Also false when there is no environment, which is why Update checks for one before it treats
// false as far away.
bool WakeGenerator::IsNearAnyCamera(const Vector3& point, double distance) const
{
    Environment* environment = GetEnvironment();
    if (!environment) return false;
    for (const Camera* camera : environment->GetCameras())
        if ((camera->GetPosition() - point).Length() < distance) return true;
    return false;
}

void WakeGenerator::Update(const Vector3& p, const Vector3& heading, double v, double t, bool suppressPropWash)
{
    // Far from every camera, a crowd of generators stops working.
    if (maximumDistanceSquared_ > 0.0 && distanceThreshold_ < registeredGenerators && GetEnvironment() &&
        !IsNearAnyCamera(p, std::sqrt(maximumDistanceSquared_)))
        return;

    // Comes after the distance test, so a generator that starts far away is neither registered nor
    // counted until it comes near or the crowd thins out.
    if (!registered_ && ocean_) {
        ocean_->GetWakeHost()->RegisterWakeGenerator(this);
        ++registeredGenerators;
        registered_ = true;
    }
    WakeManager* wakes = ocean_ ? ocean_->GetWakeManager() : nullptr;
    // The bow wave and dampener are made once and then moved on later updates, unlike stern waves
    // and wash, which are laid anew.
    if (!staticsAdded_ && wakes) {
        if (parameters_.bowWaveEnabled) wakes->AddStaticKelvinWake(this);
        wakes->AddLeewardDampener(this);
        staticsAdded_ = true;
    }

    // An all-zero previous position stands for none yet, so the jump from the origin to the ship's
    // first place is not counted as travel. Segments measure their decay by distance, so a false
    // jump would matter.
    if (previousPosition_.x != 0.0 || previousPosition_.y != 0.0 || previousPosition_.z != 0.0)
        totalDistance_ += (p - previousPosition_).Length();
    previousPosition_ = p;

    const Vector3 n = Normalized(heading);
    position_ = p;
    propellerPoint_ = p + n * parameters_.propellerOffset;
    sternPoint_ = p + n * parameters_.sternOffset;
    const Vector3 bowPoint = p + n * parameters_.bowOffset;

    if (wakes) {
        const Vector3 bowSprayPoint = p + n * parameters_.bowSprayOffset;
        // The calm area runs from the bow spray point to whichever of propeller and stern lies
        // farther from it, so it covers the whole length between them.
        const bool propellerFarther =
            (propellerPoint_ - bowSprayPoint).Length() > (sternPoint_ - bowSprayPoint).Length();
        wakes->UpdateLeewardDampener(this, bowSprayPoint, propellerFarther ? propellerPoint_ : sternPoint_, v);
    }

    // Stored before the return below, so wakes already laid see a stopped ship's speed as zero.
    // The dampener has also been updated by then.
    velocity_ = v;
    if (!ocean_ || !wakes || v <= 0.0) return;

    Environment* environment = ocean_->GetEnvironment();
    if (parameters_.bowWaveEnabled && environment) {
        const double u = environment->GetUnitScale();
        // The bow wave's setback grows with speed: a 100 m ship at half its hull speed, with a
        // multiplier of 1, gets 50 m, unless the minimum is larger.
        const double setback =
            std::max(parameters_.bowSetbackMinimum, v / hullSpeed_ * parameters_.length * parameters_.bowWakeSizeMultiplier);
        const double draft = u * parameters_.draft;
        // Worked out in metres and divided by the unit scale at the end. At 10 m/s with a draft of
        // 4 m and a scale of 1, the height is 100 * 2 * 0.01 = 2 m.
        double amplitude = (u * v) * (u * v) * (draft > 0.0 ? std::sqrt(draft) : 0.0) * 0.01 *
                           parameters_.bowWaveScale / u;
        if (parameters_.bowWaveMaximum > 0.0 && parameters_.bowWaveMaximum < amplitude)
            amplitude = parameters_.bowWaveMaximum;
        wakes->UpdateStaticKelvinWake(this, bowPoint, n, amplitude, setback, v);
    }

    // The newest wash segment follows the propeller.
    if (lastSegmentIndex_ >= 0 && parameters_.propWashEnabled && !suppressPropWash)
        wakes->UpdatePropWashSegment(lastSegmentIndex_, propellerPoint_, lastWashPoint_ - propellerPoint_, t, this);

    // Stern waves are spaced by the wavelength that belongs to the ship's speed, so a faster ship
    // lays them farther apart: about 64 m at 10 m/s with a multiplier of 1.
    if ((lastKelvinPosition_ - position_).Length() > kTwoPi * v * v / gravity_ * parameters_.sternWakeSizeMultiplier &&
        parameters_.sternWaveEnabled) {
        lastKelvinPosition_ = position_;
        wakes->AddKelvinWake(v, sternPoint_, t, waveDecay_, this);
    }

    // Runs after the newest segment was moved to the propeller, so that segment already reaches
    // this point when a new one takes over.
    if (parameters_.propWashEnabled && !suppressPropWash) LayWashSegment(p, n, t);

    // AddSprays uses the environment without a check of its own, so the test here is needed.
    if (parameters_.spraysEnabled && environment && t - lastSprayTime_ > wakes->GetSprayGenerationPeriod())
        AddSprays(p, n, v, t);
}

void WakeGenerator::LayWashSegment(const Vector3& p, const Vector3& n, double t)
{
    WakeManager* wakes = ocean_->GetWakeManager();
    double spacing = parameters_.length * wakes->GetWaveGenerationDistance();
    if (!firstSegment_) {
        // Segments come closer in turns. A direction that is not defined
        // (the first segment has no predecessor) counts as straight ahead,
        // and rounding must not push the cosine outside acos's domain.
        const Vector3 previous = Normalized(lastWashPoint_ - previousWashPoint_);
        const Vector3 next = Normalized(propellerPoint_ - lastWashPoint_);
        double cosine = 1.0;
        if (previous.SquaredLength() > 0.0 && next.SquaredLength() > 0.0)
            cosine = std::min(1.0, std::max(-1.0, previous.Dot(next)));
        // With a curve factor of 2, a turn of 30 degrees gives cos 60 = 0.5 and halves the
        // spacing. Once the product passes 90 degrees the spacing is negative, and the minimum
        // segment length alone decides.
        spacing *= std::cos(curveFactor_ * std::acos(cosine));
    }
    const double travelled = (lastWashPoint_ - propellerPoint_).Length();
    // Both distances must be exceeded. The minimum keeps short hulls and tight turns from filling
    // the water with tiny segments.
    if (!(travelled > spacing) || !(travelled > minimumSegmentLength_)) return;

    Vector3 delta;
    if (firstSegment_) {
        firstSegment_ = false;
        // No earlier segment exists to point to, so one spacing straight astern is used instead.
        delta = n * -spacing;
        // Both remembered points end up equal after the first segment, so the next call finds no
        // previous direction and takes the course as straight.
        previousWashPoint_ = propellerPoint_;
    } else {
        delta = lastWashPoint_ - propellerPoint_;
        // Must be saved before lastWashPoint_ is overwritten below, or the direction of the last
        // leg would be lost.
        previousWashPoint_ = lastWashPoint_;
    }
    positionAtLastWash_ = p;
    // Taken before the count goes up, so the first segment is 0, the index that PropWashSegment
    // treats as the start of the chain.
    lastSegmentIndex_ = segmentCount_;
    lastWashPoint_ = propellerPoint_;
    ++segmentCount_;
    wakes->AddPropWash(lastSegmentIndex_, propellerPoint_, delta, parameters_.length,
                       parameters_.beam * parameters_.propWashWidthMultiplier, t, parameters_.propWashFadeTime, this);
}

void WakeGenerator::AddSprays(const Vector3& p, const Vector3& n, double v, double t)
{
    WakeManager* wakes = ocean_->GetWakeManager();
    Environment* environment = ocean_->GetEnvironment();
    // Set before the camera test, so a ship out of sight is looked at again only after a full
    // spray period.
    lastSprayTime_ = t;
    const Vector3 bowSprayPoint = p + n * (parameters_.bowSprayOffset - sprayPositionVariation_);
    // The zoom widens the cull distance, because a magnified view shows spray from farther away.
    if (!IsNearAnyCamera(bowSprayPoint, environment->GetZoom() * sprayCullDistance_)) return;

    Vector3 up, east, north;
    ComputeLocalBasis(environment->GetCoordinateSystem(), p, up, east, north);
    const double bowSize = parameters_.bowSetbackMinimum > 0.0 ? parameters_.bowSetbackMinimum : -1.0;
    for (const BowSprayEmitter& emitter : parameters_.bowSprayEmitters) {
        const Vector3 point = bowSprayPoint + east * emitter.offsetSide + n * emitter.offsetForward + up * emitter.offsetUp;
        for (int i = 0; i < emitter.count; ++i)
            wakes->AddSprayAt(BOW_SPRAY, v * emitter.velocityScale, point, t, bowSize, emitter.sprayArgument);
    }

    RandomNumberGenerator* random = environment->GetRandomNumberGenerator();
    // Only the hull sprays need random numbers, so the bow sprays above are thrown even without a
    // generator for them.
    if (parameters_.hullSprayCount < 1 || !random) return;
    for (int i = 0; i < parameters_.hullSprayCount; ++i) {
        // Picks a place along the hull between the configured start and end, both measured from
        // the ship's position along its heading.
        const double along = random->UniformRandomDouble(parameters_.hullSprayStart, parameters_.hullSprayEnd);
        const double side = random->UniformRandomIntRange(0, 2) == 1 ? 1.0 : -1.0;
        const Vector3 point = p + n * along + east * (side * parameters_.beam * 0.5) + up * parameters_.hullSprayHeight;
        wakes->AddSprayAt(WAKE_SPRAY, parameters_.hullSprayVelocityScale * v, point, t, -1.0, parameters_.hullSprayArgument);
    }
}

} // namespace Marova
