/*
 * Holds the wave settings a concrete water model computes from and gives neutral defaults for the
 * hooks it may override. Choppiness and depth start from the configuration; later changes to the
 * wave settings pass through setters that check the value first and keep the old one when it is
 * refused. These setters just store, so a derived model sees a change when it next reads the
 * member. The displacement bound and the sea-floor plane are worked out from this state on each
 * request.
 */
#include "WaterModel.h"

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ValueChecks.h"

#include <algorithm>

namespace Marova {

WaterModel::WaterModel(Environment* environment) : environment_(environment)
{
    if (!environment) LogMessage("Null environment passed into WaterModel constructor");
    // Without an environment construction goes on at scale 1, which leaves the depth in metres.
    const double unitScale = environment ? environment->GetUnitScale() : 1.0;

    Configuration::GetFloat("fft-choppiness", &choppiness_);
    if (choppiness_ < 0.0f) LogMessage("Negative fft-choppiness specified");
    Configuration::GetFloat("fft-depth", &depth_);
    // Metres to world units: 1000 m at a unit scale of 0.5 becomes 2000. SetDepth does no such
    // conversion and expects world units.
    depth_ = static_cast<float>(depth_ / unitScale);
}

WaterModel::~WaterModel() = default;

void WaterModel::SetupContext(Stream*) {}

bool WaterModel::Initialize(const WaterModelInitRecord& record, bool)
{
    grid_ = record.grid;
    return true;
}

bool WaterModel::Update(double, const SeaFrame&) { return true; }
bool WaterModel::PrepShaders(double, Stream*, Camera*) { return true; }
bool WaterModel::PrepPatchShaders(Stream*, Camera*) { return true; }
double WaterModel::GetLengthScale() { return lengthScale_; }
bool WaterModel::D3D9DeviceLost() { return false; }
bool WaterModel::D3D9DeviceReset() { return false; }
const char* WaterModel::GetFFTName() { return "Not using FFT Water Model"; }
FFT* WaterModel::GetFFT() { return nullptr; }
void WaterModel::ReloadShaders() {}
void WaterModel::SetSprayEnabled(int enabled) { sprayEnabled_ = enabled; }

void WaterModel::GetTextures(void*& slopeFoam, void*& displacement)
{
    // Both handles are written, so a caller's old values do not survive the call.
    slopeFoam = nullptr;
    displacement = nullptr;
}

bool WaterModel::SetUserSpectrum(const std::complex<float>*, int) { return false; }
void WaterModel::ClearUserSpectrum() {}

void WaterModel::SetChoppiness(float choppiness)
{
    if (CheckNonNegative("WaterModel::SetChoppiness", "the choppiness", choppiness)) choppiness_ = choppiness;
}

void WaterModel::SetDepth(float depth)
{
    if (CheckNonNegative("WaterModel::SetDepth", "the depth", depth)) depth_ = depth;
}

void WaterModel::SetLoopPeriod(float seconds)
{
    if (CheckNonNegative("WaterModel::SetLoopPeriod", "the loop period", seconds)) loopPeriod_ = seconds;
}

void WaterModel::SetFloorNormal(const Vector3& normal)
{
    if (CheckFinite("WaterModel::SetFloorNormal", "the floor normal", normal)) floorNormal_ = normal;
}

void WaterModel::SetShallowWaterParameters(float parameter, float waveDirection)
{
    // Both values are checked before either is stored, so a refused call leaves the old pair
    // intact.
    if (!CheckFinite("WaterModel::SetShallowWaterParameters", "the parameter", parameter)
        || !CheckFinite("WaterModel::SetShallowWaterParameters", "the wave direction", waveDirection))
        return;
    shallowWaterParameter_ = parameter;
    shallowWaterWaveDirection_ = waveDirection;
}

void WaterModel::SetWaveDirection(float direction)
{
    if (CheckFinite("WaterModel::SetWaveDirection", "the wave direction", direction)) waveDirection_ = direction;
}

void WaterModel::SetDisplacementDampingDistance(float distance)
{
    if (CheckNonNegative("WaterModel::SetDisplacementDampingDistance", "the distance", distance))
        displacementDampingDistance_ = distance;
}

double WaterModel::GetDisplacementBound() const
{
    // A deviation of exactly 0 is a known flat sea and gives a bound of 0, not -1.
    if (heightDeviation_ < 0.0) return -1.0;
    // The highest crest of a field of random waves stands about 1.0 to 1.1
    // significant wave heights above the mean (ocean_heights --sea-states
    // measures 0.9 to 1.2 over Beaufort 1 to 12); a quarter more covers it.
    // Choppy waves also move each point sideways by up to choppiness times
    // that.
    constexpr double kCrestOverSignificantHeight = 1.25;
    const double crest = kCrestOverSignificantHeight * 4.0 * heightDeviation_;
    // Clamped because the constructor logs a negative configured choppiness but keeps it. With
    // deviation 0.5 and choppiness 0.2, the crest is 2.5 and the bound 3.0.
    const double sideways = horizontalDisplacement_ ? std::max(0.0, static_cast<double>(choppiness_)) : 0.0;
    return crest * (1.0 + sideways);
}

void WaterModel::SetPeriodLimit(double seconds)
{
    if (CheckNonNegative("WaterModel::SetPeriodLimit", "the period limit", seconds)) periodLimit_ = seconds;
}

float WaterModel::GetDepthAndFloorNormal(Vector3& floorNormal, Camera* camera) const
{
    floorNormal = floorNormal_;
    // With a zero normal and no camera, the caller receives the zero vector.
    if (floorNormal_.x == 0.0 && floorNormal_.y == 0.0 && floorNormal_.z == 0.0 && camera)
        floorNormal = camera->GetUpVector();
    return depth_;
}

} // namespace Marova
