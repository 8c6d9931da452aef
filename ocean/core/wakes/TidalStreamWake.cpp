/*
 * Makes a fixed object in a current trail a wake, as a Kelvin wake, a scrolling foam decal or
 * both. Update registers with the ocean on first use, lets smooth noise vary the amplitude and
 * direction over time, then passes the results to UpdateDecal and to the wake manager. Both need a
 * wake manager, so without one Update stops after registering. DetachOcean clears the pointers so
 * that the destructor leaves a departed ocean alone.
 */
#include <Marova/TidalStreamWake.h>

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Ocean.h>
#include <Marova/Decal.h>

#include "base/RandomNumberGenerator.h"
#include "WakeHost.h"
#include "WakeManager.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {


Vector3 Normalized(Vector3 v)
{
    v.Normalize();
    return v;
}

// acos of a dot product of unit vectors, which rounding may push past 1.
double SafeAcos(double cosine)
{
    return std::acos(std::min(1.0, std::max(-1.0, cosine)));
}

} // namespace

TidalStreamWake::TidalStreamWake(Ocean* ocean, double length, double draft, double maximumAmplitude, double offset,
                                 bool decalsEnabled, bool wakeEnabled)
    : ocean_(ocean), draft_(draft), maximumAmplitude_(maximumAmplitude), length_(length), offset_(offset),
      decalsEnabled_(decalsEnabled), wakeEnabled_(wakeEnabled)
{
    Environment* environment = ocean ? ocean->GetEnvironment() : nullptr;
    const double u = environment ? environment->GetUnitScale() : 1.0;
    Configuration::GetDouble("tidal-stream-amplitude-variance", &amplitudeVariance_);
    amplitudeVariance_ /= u;
    Configuration::GetDouble("tidal-stream-direction-variance", &directionVariance_);
    Configuration::GetDouble("tidal-stream-amplitude-speed", &amplitudeSpeed_);
    Configuration::GetDouble("tidal-stream-direction-speed", &directionSpeed_);
    Configuration::GetFloat("tidal-stream-animation-scale", &animationScale_);
    RandomNumberGenerator* random = environment ? environment->GetRandomNumberGenerator() : nullptr;
    // Each wake fills its own table, so neighbouring wakes do not waver in step.
    if (random)
        for (float& value : noise_) value = static_cast<float>(random->UniformRandomDouble(0.0, 1.0));
}

TidalStreamWake::~TidalStreamWake()
{
    if (registered_ && ocean_) {
        ocean_->GetWakeHost()->RemoveDecal(decal_);
        decal_ = nullptr;
        ocean_->GetWakeHost()->UnregisterTidalStreamWake(this);
    }
    // kelvinAdded_ is also set when the Kelvin wake is disabled, so the removal is requested in
    // that case too.
    if (kelvinAdded_ && ocean_)
        if (WakeManager* wakes = ocean_->GetWakeManager()) wakes->RemoveTidalStreamWake(this);
}

void TidalStreamWake::DetachOcean()
{
    // The ocean deletes the decals still on the water.
    decal_ = nullptr;
    registered_ = false;
    ocean_ = nullptr;
}

// Smooth noise from -1 to 1: blends the table values on either side of x with a curve that is flat
// at both ends, so there is no kink from cell to cell. For x = 3.5 between values 0.2 and 0.6, s
// is 0.5, the blend 0.4 and the result -0.2.
double TidalStreamWake::Noise(double x) const
{
    const double cell = std::floor(x);
    const double f = x - cell;
    const double s = (3.0 - 2.0 * f) * f * f;
    const long long i = static_cast<long long>(cell);
    // The mask wraps the index around the table, which needs a power of two as table size. The
    // unsigned cast makes negative cells wrap as well: -1 reads the last entry.
    const double a = noise_[static_cast<unsigned long long>(i) & (kNoiseTableSize - 1)];
    const double b = noise_[static_cast<unsigned long long>(i + 1) & (kNoiseTableSize - 1)];
    return ((1.0 - s) * a + s * b) * 2.0 - 1.0;
}

void TidalStreamWake::Update(const Vector3& p, const Vector3& flow, double speed, double t)
{
    if (!ocean_) return;
    if (!registered_) {
        ocean_->GetWakeHost()->RegisterTidalStreamWake(this);
        registered_ = true;
    }
    WakeManager* wakes = ocean_->GetWakeManager();
    // Tried again on each update until a wake manager exists, then done once.
    if (!kelvinAdded_) {
        if (!wakes) return;
        if (wakeEnabled_) wakes->AddTidalStreamKelvinWake(this);
        kelvinAdded_ = true;
    }
    if (!wakes) return;

    const Vector3 f = Normalized(flow);
    // A positive offset moves the start of the wake upstream from the given position.
    const Vector3 origin = p - f * offset_;

    const double m = Noise(t * amplitudeSpeed_);
    const double tau = t * directionSpeed_;
    // The three axes read the same table 64 cells apart. The wander is added to a unit vector, so
    // directionVariance_ is relative to a length of 1.
    const Vector3 wander(Noise(tau), Noise(tau + 64.0), Noise(tau + 128.0));
    const Vector3 direction = Normalized(f + wander * directionVariance_);

    // Height grows with the square of the speed and the root of the draft: a speed of 2 and a
    // draft of 4 give 4 * 2 * 0.01 = 0.08 when the noise is zero. A draft of zero or less gives no
    // wave.
    double amplitude = (m * amplitudeVariance_ + 1.0) * speed * speed * (draft_ > 0.0 ? std::sqrt(draft_) : 0.0) * 0.01;
    // A maximum of zero or less means no limit, and the decal is then drawn at full intensity.
    if (maximumAmplitude_ > 0.0 && maximumAmplitude_ < amplitude) amplitude = maximumAmplitude_;

    UpdateDecal(t, origin, maximumAmplitude_ > 0.0 ? amplitude / maximumAmplitude_ : 1.0, direction, speed);
    // The direction is reversed because an object held in a current makes the wake of a ship
    // heading against it.
    if (wakeEnabled_) wakes->UpdateTidalStreamKelvinWake(this, origin, -direction, amplitude, length_);
}

void TidalStreamWake::UpdateDecal(double t, const Vector3& origin, double intensity, const Vector3& direction,
                                  double speed)
{
    if (!decalsEnabled_) return;
    Environment* environment = ocean_->GetEnvironment();
    WakeManager* wakes = ocean_->GetWakeManager();
    if (!environment || !wakes) return;

    // The decal's rotation is measured from a reference direction on the water: a fixed axis in
    // flat systems, north in the round ones.
    Vector3 up, reference;
    switch (environment->GetCoordinateSystem()) {
    case FLAT_ZUP:
        up = Vector3(0.0, 0.0, 1.0);
        reference = Vector3(0.0, 1.0, 0.0);
        break;
    case FLAT_YUP:
        up = Vector3(0.0, 1.0, 0.0);
        reference = Vector3(0.0, 0.0, -1.0);
        break;
    case WGS84_ZUP:
    case SPHERICAL_ZUP:
    case WGS84_YUP:
    case SPHERICAL_YUP: {
        const bool zUp = environment->GetCoordinateSystem() == WGS84_ZUP ||
                         environment->GetCoordinateSystem() == SPHERICAL_ZUP;
        // Round-world positions are measured from the planet's centre, so the position itself
        // gives up. The polar axis crossed with up gives east, and up crossed with east gives
        // north.
        up = Normalized(origin);
        const Vector3 axis = zUp ? Vector3(0.0, 0.0, 1.0) : Vector3(0.0, 1.0, 0.0);
        const Vector3 east = Normalized(axis.Cross(up));
        reference = Normalized(up.Cross(east));
        break;
    }
    }

    const double alpha = SafeAcos(direction.Dot(reference));
    const Vector3 side = Normalized(direction.Cross(reference));
    // acos gives no sign, so the cross product tells which side the direction lies on. With z up
    // and y as reference, a flow along +x has its cross product pointing up and turns by +90
    // degrees; one along -x turns by -90.
    const double rotation = SafeAcos(side.Dot(up)) > kHalfPi ? -alpha : alpha;

    // The decal is placed by its centre, so half a length downstream puts its near edge at the
    // origin of the wake.
    const Vector3 centre = origin + direction * (length_ / 2.0);
    // At an animation scale of 1 the texture moves one full unit in the time the water takes to
    // cover length_: 25 s for a length of 50 at speed 2.
    const float phase = std::fmod(static_cast<float>(t * speed / length_ * animationScale_), 2048.0f);

    if (!decal_) {
        decal_ = ocean_->GetWakeHost()->AddDecal(wakes->GetTidalStreamTexture(), length_, centre);
        if (decal_) decal_->SetAdditiveBlend(true);
    } else {
        decal_->SetPosition(centre);
    }
    // A decal that could not be made is tried again on the next update.
    if (!decal_) return;
    decal_->SetAlpha(static_cast<float>(intensity));
    decal_->SetRotation(rotation);
    decal_->SetColorUVOffset(0.0f, -phase);
}

} // namespace Marova
