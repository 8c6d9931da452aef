#pragma once
// The 32 x 32 x 32 RGB byte volume that breaks up the edges of volumetric
// stratocumulus: three uniform random values per voxel, each smoothed over the
// voxel's 3 x 3 x 3 neighbourhood (clipped at the faces, not wrapped), so the
// noise has no single-voxel speckle.
#include <cstddef>

namespace Welkara {

class RandomNumberGenerator;

class NoiseVolume {
public:
    static constexpr int kSize = 32;
    static constexpr std::size_t kByteCount = std::size_t(kSize) * kSize * kSize * 3;

    NoiseVolume() = default;
    NoiseVolume(const NoiseVolume&) = delete;
    NoiseVolume& operator=(const NoiseVolume&) = delete;
    ~NoiseVolume();

    // Draws 3 doubles per voxel, z then y then x with x fastest, channel
    // order r, g, b. False (and no bytes) when memory runs out.
    bool Build(RandomNumberGenerator* generator);

    // Voxel (x, y, z) starts at ((z * kSize + y) * kSize + x) * 3; null until built.
    const unsigned char* GetBytes() const { return bytes_; }

private:
    unsigned char* bytes_ = nullptr;
};

} // namespace Welkara
