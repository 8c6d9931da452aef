/*
 * Fills a host array with one angular frequency per wave vector and skips the work while its
 * inputs stay the same. Allocate and SetGrid have to precede Update, which loops over the stored
 * dimensions; each of them also discards the previous build.
 */
#include "DispersionTable.h"

#include "shared/WaveFieldMath.h"
#include "shared/Pi.h"

#include <cmath>
#include <new>

namespace Marova::Plugin {

float DispersionFrequency(float k, float depth, float gravity, float loopPeriod)
{
    float omega = std::sqrt(std::tanh(k * depth) * k * gravity);
    if (loopPeriod > 0.0f) {
        // Truncates to whole cycles: with a period of 10, omega 2 is 3.18 cycles, becomes 3 and
        // gives 1.885. Anything under one cycle becomes 0, a wave that stands still.
        const double period = loopPeriod / Marova::kTwoPi;
        omega = static_cast<float>(std::trunc(omega * period) / period);
    }
    return omega;
}

bool DispersionTable::Allocate(unsigned int nx, unsigned int ny)
{
    omega_.reset(new (std::nothrow) float[static_cast<std::size_t>(nx) * ny]);
    // A failed allocation leaves a 0 by 0 table, so Update writes nothing and Bytes is 0.
    nx_ = omega_ ? nx : 0;
    ny_ = omega_ ? ny : 0;
    Invalidate();
    return omega_ != nullptr;
}

void DispersionTable::Release()
{
    omega_.reset();
    nx_ = ny_ = 0;
    Invalidate();
}

void DispersionTable::SetGrid(float sizeX, float sizeY, float gravity)
{
    sizeX_ = sizeX;
    sizeY_ = sizeY;
    gravity_ = gravity;
    Invalidate();
}

void DispersionTable::Invalidate()
{
    built_ = false;
    depth_ = -1.0f;
    loopPeriod_ = -1.0f;
}

bool DispersionTable::Update(float depth, float loopPeriod)
{
    // NaN never compares equal, so it rebuilds every time.
    if (built_ && depth == depth_ && loopPeriod == loopPeriod_) return false;
    built_ = true;
    depth_ = depth;
    loopPeriod_ = loopPeriod;
    for (unsigned int y = 0; y < ny_; ++y) {
        const float ky = MarovaWaveNumber(static_cast<int>(y), static_cast<int>(ny_), sizeY_);
        for (unsigned int x = 0; x < nx_; ++x) {
            const float kx = MarovaWaveNumber(static_cast<int>(x), static_cast<int>(nx_), sizeX_);
            omega_[static_cast<std::size_t>(y) * nx_ + x] =
                DispersionFrequency(std::sqrt(kx * kx + ky * ky), depth, gravity_, loopPeriod);
        }
    }
    return true;
}

} // namespace Marova::Plugin
