#pragma once
// Small stratocumulus volumes for the tests of what is worked out from a
// volume: two bytes a voxel, x fastest, then z, then y, cloud where asked.
#include <Welkara/WelkaraAllocator.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace StratocumulusTest {

struct Voxel {
    int x, z, y;
};

// A gx x gz x gy volume with cloud in the given voxels.
inline Welkara::WkVector<std::uint8_t> Volume(int gx, int gz, int gy, std::initializer_list<Voxel> cloud)
{
    Welkara::WkVector<std::uint8_t> volume(static_cast<std::size_t>(gx) * gz * gy * 2, 0);
    for (const Voxel& v : cloud) volume[2 * ((static_cast<std::size_t>(v.y) * gz + v.z) * gx + v.x)] = 255;
    return volume;
}

// A voxel's byte of a one-byte-a-voxel array laid out as the volume.
inline int At(const Welkara::WkVector<std::uint8_t>& bytes, int gx, int gz, const Voxel& v)
{
    return bytes[(static_cast<std::size_t>(v.y) * gz + v.z) * gx + v.x];
}

} // namespace StratocumulusTest
