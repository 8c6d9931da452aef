#pragma once
// How far each voxel of a volumetric stratocumulus volume lies from cloud,
// so that the ray march can stride through clear air: for every voxel the
// number of voxels to the nearest cloud voxel along the largest of the
// three axis offsets (so a cube that many voxels across either side holds
// none), up to kMaxClearance.
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

constexpr int kMaxClearance = 255;

// volume: grid x by z by y voxels, x fastest, two bytes each, the first
// nonzero for cloud. wrap: the volume repeats along x and z (a deck that
// goes with the viewer). One byte per voxel in the same order.
WkVector<std::uint8_t> StratocumulusClearance(const WkVector<std::uint8_t>& volume, int gridX, int gridZ, int gridY,
                                              bool wrap);

} // namespace Welkara
