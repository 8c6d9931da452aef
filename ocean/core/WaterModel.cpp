/*
 * Supplies a water model's basic state and plain answers: it reads choppiness and depth from the
 * settings, keeps the grid it is given, and reports no textures, no FFT and no user spectrum.
 * Configuration has to be loaded before construction for the settings to count, because they are
 * read only there.
 */
#include <Marova/WaterModel.h>

#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/LogMessage.h>

namespace Marova {

WaterModel::WaterModel(Environment* environment) : environment_(environment)
{
    // A null environment is only logged; construction goes on with a unit scale of 1.
    if (!environment) LogMessage("Null environment passed into WaterModel constructor");
    const double unitScale = environment ? environment->GetUnitScale() : 1.0;

    Configuration::GetFloat("fft-choppiness", &choppiness_);
    if (choppiness_ < 0.0f) LogMessage("Negative fft-choppiness specified");
    Configuration::GetFloat("fft-depth", &depth_);
    // Runs even when the setting is absent, so the built-in depth is scaled too: 1000 at a unit
    // scale of 2 becomes 500.
    depth_ = static_cast<float>(depth_ / unitScale);
}

WaterModel::~WaterModel() = default;

void WaterModel::SetupContext(Stream*) {}

bool WaterModel::Initialize(const WaterModelInitRecord& record, bool)
{
    grid_ = record.grid;
    return true;
}

bool WaterModel::Update(double, Camera*) { return true; }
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
    slopeFoam = nullptr;
    displacement = nullptr;
}

bool WaterModel::SetUserSpectrum(const std::complex<float>*, int) { return false; }
void WaterModel::ClearUserSpectrum() {}

// A zero floor normal stands for none given and yields the camera's up vector; without a camera
// the zero vector is returned.
float WaterModel::GetDepthAndFloorNormal(Vector3& floorNormal, Camera* camera) const
{
    floorNormal = floorNormal_;
    if (floorNormal_.x == 0.0 && floorNormal_.y == 0.0 && floorNormal_.z == 0.0 && camera)
        floorNormal = camera->GetUpVector();
    return depth_;
}

} // namespace Marova
