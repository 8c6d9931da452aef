#pragma once
// A table of random offsets that fill a spherical shell around the camera.
// Seeding and respawning particles pick entries of it instead of sampling the
// shell every time. Each kind of precipitation has one table for the whole
// process, refilled whenever one of its objects seeds; it is written without
// a lock, so objects of the same kind must not seed on two threads at once.
#include <Welkara/Vector3.h>

namespace Welkara {

class RandomNumberGenerator;

class OffsetTable {
public:
    static constexpr int kEntries = 65536;

    // Every entry drawn anew: x, y and z uniform in [-radius, radius] (single
    // precision), drawn again together until the point lies between the two
    // radii; a shell so thin that kMaxDraws such draws all miss it gets the
    // entry drawn in the shell itself (as uniformly), so a refill takes at
    // most kMaxDraws + 1 draws an entry. A shell that holds no point in single
    // precision (|nearClip| not below radius, a radius that is not finite
    // there, NaN) leaves every entry at the centre.
    void Refill(RandomNumberGenerator* random, double nearClip, double radius);
    static constexpr int kMaxDraws = 64;

    Vector3 At(int index) const
    {
        const float* e = entries_[index & (kEntries - 1)];
        return Vector3(e[0], e[1], e[2]);
    }
    // An entry at a random index, offset by shift (modulo the table size).
    Vector3 Pick(RandomNumberGenerator* random, int shift = 0) const;

private:
    float entries_[kEntries][3] = {};
};

// The tables of the three kinds.
OffsetTable& RainOffsetTable();
OffsetTable& SnowOffsetTable();
OffsetTable& SleetOffsetTable();

} // namespace Welkara
