#pragma once
// The cloud of a volumetric stratocumulus volume with the automaton's
// blocky edges smoothed, worked out once when the volume is made, so that
// the ray march reads it in one lookup: each voxel's cloud averaged over the
// voxel itself and three points about a light step around it, as filtered
// lookups of the volume would give it, from 0 to 255.
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

// The offsets of the three points around a voxel, in light steps along the
// deck's length, height and width (the march reads the same).
constexpr double kSmoothingOffsets[3][3] = {{0.6, 0.5, -0.4}, {-0.6, -0.3, 0.5}, {0.1, -0.5, -0.6}};

// volume: grid x by z by y voxels, x fastest, two bytes each, the first
// nonzero for cloud; clearance: the volume's (StratocumulusClearance), which
// tells the voxels too far from cloud to gain any. lightStep: the light step
// in voxels. wrap: the volume repeats along x and z (a deck that goes with
// the viewer); otherwise, and always along y, lookups beyond the volume take
// its border voxels. One byte per voxel in the same order.
WkVector<std::uint8_t> StratocumulusSmoothedCloud(const WkVector<std::uint8_t>& volume,
                                                  const WkVector<std::uint8_t>& clearance, int gridX, int gridZ,
                                                  int gridY, bool wrap, double lightStep);

} // namespace Welkara
