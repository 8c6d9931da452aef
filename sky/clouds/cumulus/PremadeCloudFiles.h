#pragma once
// The pre-made cloud files of the sky resource folder: the cloud editor's
// binary puff lists (".dat"), VRML scenes of spheres (".wrl") and the
// rotation flags that say which atlas cells spin. Damaged input gives fewer
// puffs, never a failure: a reader appends what it could read.
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <iosfwd>

namespace Welkara {

class RandomNumberGenerator;

struct PremadePuff {
    double x = 0.0, y = 0.0, z = 0.0;
    std::int32_t atlasIndex = 0; // 1 to 16, 0 for the plain puff texture
    float size = 0.0f;
};

// The editor counts its 4 x 4 atlas from the other vertical end: file index
// t (1 to 16) is atlas cell 4 (3 - (t - 1) div 4) + (t - 1) mod 4 + 1, and
// back. 0 outside 1 to 16.
std::int32_t MapAtlasIndex(std::int32_t index);

// "WKCloud", "PuffSize" (int64), "Voxels" (int64 count), then 28-byte puff
// records (int32 x, y, z in file units, 12 unused bytes, int32 texture index,
// 0 meaning 1). Positions are scaled and jittered by up to half a puff.
// Stops at a missing tag, a negative count or the end of the input; a puff
// whose texture index lies outside 0 to 16 is skipped. *voxelSize becomes the
// puff size times the scale once the size is read.
void ReadPremadeDatFile(std::istream& in, WkVector<PremadePuff>* puffs, double* voxelSize,
                        RandomNumberGenerator* random, double scale);

// Line by line: "{" or "[" opens a group, "}" or "]" closes one (ignored with
// none open), "translation X Y Z" sets the open group's translation to
// (X, -Z, Y) x scale (Z-up files into the library's Y-up frame) and adds it
// to the running sum, and "geometry Sphere { radius R }" puts a puff of
// radius R x scale at the running sum. A line over 1023 characters ends the
// reading (it gives nothing itself); lines the rules cannot parse and all
// others are skipped.
void ReadPremadeVrmlFile(std::istream& in, WkVector<PremadePuff>* puffs, double* voxelSize, double scale);

// "rotationFlags.in": a count N (first line, up to three characters) and N
// integers (second line); flag i (from 1) belongs to file texture index i.
// Missing integers count as 0. False (no list) for a count below 1.
bool ReadRotationFlags(std::istream& in, WkVector<std::int32_t>* flags);

} // namespace Welkara
