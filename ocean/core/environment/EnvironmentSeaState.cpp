// Wind, swells and sea state of the environment.
#include <Marova/Environment.h>

#include "MaximumWaveHeight.h"

#include "base/LogMessage.h"

#include "base/ValueChecks.h"
#include "shared/Pi.h"

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {


// Exactly plus or minus a full turn still counts as inside. A NaN fails both comparisons and so
// counts as inside too, which is why callers check that the angle is finite first.
bool OutsideTwoPi(double angle)
{
    return angle > kTwoPi || angle < -kTwoPi;
}

// Compass bearing to the library's direction, in single precision as swells are.
float ConvertCompassDirection(float direction)
{
    // With a = pi/2 - direction, the atan2 yields -a wrapped into -pi..pi, so the result is pi -
    // direction up to a whole turn. A bearing of 0 gives a = pi/2, atan2 = -pi/2 and a result of
    // pi; a bearing of pi/2 gives pi/2 and a bearing of pi gives 0.
    const float angle = kHalfPiF - direction;
    return kHalfPiF - std::atan2(-std::sin(angle), std::cos(angle));
}

} // namespace

// Appends to the fetches already present; a value that fails a check leaves the list as it was.
// The speed is scaled to m/s only for the limit check and is stored in the host's units. The
// compass conversion works on a copy, so the caller's fetch keeps its bearing.
void Environment::AddWindFetch(const WindFetch& fetch, bool convertCompass)
{
    const char* operation = "Environment::AddWindFetch";
    if (!CheckWithin(operation, "the wind speed", fetch.speed * unitScale_, kFastestWind, "m/s")
        || !CheckFinite(operation, "the wind direction", fetch.direction)
        || !CheckNonNegative(operation, "the fetch length", fetch.fetchLength))
        return;
    WindFetch copy = fetch;
    if (convertCompass) copy.ConvertCompassDirection();
    windFetches_.push_back(copy);
}

// Adds the local winds as vectors, so opposing winds weaken each other, while the fetch length is
// the longest of all fetches rather than a sum. With no fetches all three outputs are 0.
void Environment::GetWind(const Vector3& position, double& speed, double& direction, double& fetchLength) const
{
    double x = 0.0, y = 0.0, fetch = 0.0;
    for (const WindFetch& windFetch : windFetches_) {
        double s = 0.0, theta = 0.0, f = 0.0;
        windFetch.GetWind(position, s, theta, f);
        if (s > 0.0) {
            x += s * std::sin(theta);
            y += s * std::cos(theta);
        }
        // Fetches that do not blow here still count towards the fetch.
        fetch = std::max(fetch, f);
    }

    speed = std::sqrt(x * x + y * y);
    if (speed > 0.0) {
        // Turns the mathematical angle of (x, y) back into the convention of theta, where x is the
        // sine part. A wind with theta = pi/2 has x = s, y = 0, so atan2 is 0, the expression
        // gives 2.5 pi, and taking off one turn restores pi/2.
        direction = kTwoPi - (std::atan2(y, x) - kHalfPi);
        if (direction > kPi) direction -= kTwoPi;
        if (direction < -kPi) direction += kTwoPi;
    } else {
        direction = 0.0;
    }
    fetchLength = fetch;
}

// Angles beyond a full turn are only reported and then used as they are, whereas a negative height
// or wavelength drops the swell. The finite checks come first because a NaN would slip through the
// later comparisons. Zero height and zero wavelength are accepted.
void Environment::AddSwell(float wavelength, float height, float direction, float phase, bool convertCompass)
{
    const char* operation = "Environment::AddSwell";
    if (!CheckFinite(operation, "the wavelength", wavelength) || !CheckFinite(operation, "the height", height)
        || !CheckFinite(operation, "the direction", direction) || !CheckFinite(operation, "the phase", phase))
        return;
    if (OutsideTwoPi(direction))
        LogMessage("You passed in a wind direction greater than 2PI to Environment::AddSwell. Technically this is "
                   "OK, but are you sure you're using radians instead of degrees here?");
    if (OutsideTwoPi(phase))
        LogMessage("You passed in a phase offset greater than 2PI to Environment::AddSwell. Technically this is "
                   "OK, but are you sure you're using radians instead of degrees here?");
    if (height < 0.0f) {
        LogMessage("You passed in a negative wave height to Environment::AddSwell. Discarding.");
        return;
    }
    if (wavelength < 0.0f) {
        LogMessage("Swell ignored; negative wavelength passed in.");
        return;
    }
    if (!CheckWithin(operation, "the height", height * unitScale_, kHighestSwell, "m")) return;

    Swell swell;
    swell.wavelength = wavelength;
    swell.height = height;
    swell.direction = convertCompass ? ConvertCompassDirection(direction) : direction;
    swell.phase = phase;
    swells_.push_back(swell);
    // An explicit swell ends a confused sea. The notification comes last, when the list and the
    // flag already hold their new values.
    confusedSea_ = false;
    NotifySwellsChanged();
}

// Leaves the wind alone, and notifies even if there were no swells to remove.
void Environment::ClearSwells()
{
    swells_.clear();
    confusedSea_ = false;
    NotifySwellsChanged();
}

// Replaces the whole wind with a single fetch and keeps the swells. Beaufort 4 gives 0.836 * 8 =
// 6.688 m/s, which at a unit scale of 0.5 is stored as 13.376 units per second; Beaufort 0 is
// raised to 0.1 m/s.
void Environment::SimulateSeaState(double beaufort, double windDirection, bool convertCompass)
{
    // The Beaufort relation v = 0.836 B^1.5 m/s, never quite calm.
    const double speed = std::max(0.1, 0.836 * std::pow(beaufort, 1.5)) / unitScale_;
    // The speed was computed before this check. For a negative Beaufort number pow returns NaN and
    // max then picks 0.1, so the speed would look valid; the test of the number itself is what
    // rejects it.
    if (!CheckNonNegative("Environment::SimulateSeaState", "the Beaufort number", beaufort)
        || !CheckWithin("Environment::SimulateSeaState", "its wind speed", speed * unitScale_, kFastestWind, "m/s")
        || !CheckFinite("Environment::SimulateSeaState", "the wind direction", windDirection))
        return;
    if (OutsideTwoPi(windDirection))
        LogMessage("You passed in a wind direction greater than 2PI to Environment::SimulateSeaState. Technically "
                   "this is OK, but are you sure you're using radians instead of degrees here?");
    // Cleared only after the checks, so a rejected call keeps the previous wind.
    windFetches_.clear();

    WindFetch fetch;
    fetch.SetWind(speed, windDirection);
    if (convertCompass) fetch.ConvertCompassDirection();
    windFetches_.push_back(fetch);
}

// Validates both states before touching anything, then sets the wind from the sea state, used
// directly as a Beaufort number, and adds at most one swell. Swell state 0 leaves wind alone, and
// 9 sets the confused flag instead of adding a swell.
void Environment::SetDouglasSeaScale(int seaState, float windDirection, unsigned swellState, float swellDirection,
                                     bool convertCompass)
{
    if (!CheckFinite("Environment::SetDouglasSeaScale", "the wind direction", windDirection)
        || !CheckFinite("Environment::SetDouglasSeaScale", "the swell direction", swellDirection))
        return;
    if (OutsideTwoPi(windDirection) || OutsideTwoPi(swellDirection))
        LogMessage("You passed in a wind direction greater than 2PI to Environment::SetDouglasSeaScale. "
                   "Technically this is OK, but are you sure you're using radians instead of degrees here?");
    // Compared unsigned, so negative sea states are out of range too.
    if (static_cast<unsigned>(seaState) > 9) {
        LogMessage("Invalid sea state; valid values are 0-9.");
        return;
    }
    if (swellState > 9) {
        LogMessage("Invalid swell state; valid values are 0-9.");
        return;
    }

    // AddSwell appends, so the old swells must go first. ClearSwells also resets the confused
    // flag, which the early return for swell state 0 relies on.
    windFetches_.clear();
    ClearSwells();
    SimulateSeaState(seaState, windDirection, convertCompass);
    if (swellState == 0) return;

    confusedSea_ = false;
    if (swellState == 9) {
        confusedSea_ = true;
    } else {
        // Douglas swell states 1..8: (wavelength, height) from the table.
        const float wavelengths[8] = {douglasShortWavelength_, douglasLongWavelength_,
                                      douglasShortWavelength_, douglasAverageWavelength_,
                                      douglasLongWavelength_,  douglasShortWavelength_,
                                      douglasAverageWavelength_, douglasLongWavelength_};
        // Paired by index with the wavelengths: low for states 1-2, moderate for 3-5, high for
        // 6-8. State 4 reads index 3, the average wavelength with the moderate height.
        const float heights[8] = {douglasLowWaveHeight_,      douglasLowWaveHeight_,
                                  douglasModerateWaveHeight_, douglasModerateWaveHeight_,
                                  douglasModerateWaveHeight_, douglasHighWaveHeight_,
                                  douglasHighWaveHeight_,     douglasHighWaveHeight_};
        // A height configured as zero or less means no swell for that state.
        const float height = heights[swellState - 1];
        // The swell direction is a plain direction even when the wind's is a bearing.
        if (height > 0.0f) AddSwell(wavelengths[swellState - 1], height, swellDirection, 0.0f, false);
    }
    // Needed for state 9, whose flag changes after ClearSwells has already notified.
    NotifySwellsChanged();
}

// Takes the wind at the default camera, or at the origin when there is none, since local fetches
// can make it differ from place to place.
float Environment::GetMaximumWaveHeight() const
{
    double speed = 0.0, direction = 0.0, fetch = 0.0;
    GetWind(defaultCamera_ ? defaultCamera_->GetPosition() : Vector3(), speed, direction, fetch);
    return MaximumWaveHeight(speed, swells_);
}

float MaximumWaveHeight(double speed, const Environment::SwellList& swells)
{
    // Upper wind speeds of the Beaufort forces and the wave heights they raise.
    static const double kSpeeds[9] = {0.2, 1.5, 3.3, 5.4, 7.9, 10.7, 13.8, 17.1, 20.7};
    static const float kHeights[10] = {0.0f, 0.1f, 0.3f, 1.0f, 1.5f, 2.5f, 4.0f, 5.5f, 7.5f, 10.0f};
    // Stops at the first limit above the speed, so a speed equal to a limit belongs to the next
    // band. A speed of 6 passes 5.4, stops at 7.9 with band 4 and gives 1.5. From 20.7 upwards
    // band reaches 9, which is why there is one more height than there are limits; the negated
    // test sends a NaN there too.
    int band = 0;
    while (band < 9 && !(speed < kSpeeds[band])) ++band;
    float height = kHeights[band];

    // Wind waves and swells are not added together; the highest one wins.
    for (const Swell& swell : swells) height = std::max(height, swell.height);
    return height;
}

} // namespace Marova
