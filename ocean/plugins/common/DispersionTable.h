#pragma once
// The angular frequency of every wave vector of the grid, built on the host
// by the GPU plug-ins and uploaded to their device: sample (x, y) at
// y * nx + x. Rebuilt only when the depth or the loop period changes (or
// either is not a number), which the caller learns from Update.
#include <cstddef>
#include <memory>

namespace Marova::Plugin {

class DispersionTable {
public:
    // Room for an nx by ny grid; false when the memory cannot be had.
    bool Allocate(unsigned int nx, unsigned int ny);
    void Release();

    // Patch size (world units) and gravity in world units.
    void SetGrid(float sizeX, float sizeY, float gravity);

    // Rebuilds the table for the step's depth and loop period (<= 0: none)
    // when either differs from the last build or is not a number; true when
    // it did, so the device copy must be uploaded again.
    bool Update(float depth, float loopPeriod);

    // Forgets the last build, so the next Update rebuilds (the device copy
    // is gone).
    void Invalidate();

    const float* Data() const { return omega_.get(); }
    std::size_t Bytes() const { return sizeof(float) * nx_ * ny_; }

private:
    std::unique_ptr<float[]> omega_;
    unsigned int nx_ = 0;
    unsigned int ny_ = 0;
    float sizeX_ = 0.0f;
    float sizeY_ = 0.0f;
    float gravity_ = 0.0f;
    // The inputs of the last build; the -1 a fresh table starts from is
    // never taken for a build of depth -1.
    bool built_ = false;
    float depth_ = -1.0f;
    float loopPeriod_ = -1.0f;
};

// The dispersion relation of waves on water of finite depth,
// omega = sqrt(tanh(k depth) k g), quantised to whole cycles per loop
// period when that is above 0 so the animation repeats seamlessly.
float DispersionFrequency(float k, float depth, float gravity, float loopPeriod);

} // namespace Marova::Plugin
