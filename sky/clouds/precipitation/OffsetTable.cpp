/*
 * Fills a table with random points of a spherical shell, so that particles can later pick offsets
 * cheaply. Refill draws points in the enclosing cube and keeps the first that lies in the shell,
 * falling back on a direct draw after too many misses. Until the first Refill every entry is the
 * centre. Each kind's accessor returns the same table to all its callers.
 */
#include "OffsetTable.h"

#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/RandomNumberGenerator.h>

#include <algorithm>
#include <cmath>

namespace Welkara {

namespace {

// A point uniform in the shell: a uniform direction, and a distance whose
// cube is uniform between those of the radii.
void DrawInShell(RandomNumberGenerator* random, double inner, double outer, float* e)
{
    const double z = 2.0 * random->UniformRandomFloat() - 1.0;
    const double phi = 2.0 * Pi() * random->UniformRandomFloat();
    const double u = random->UniformRandomFloat();
    const double across = std::sqrt(std::max(0.0, 1.0 - z * z));
    // Equal steps of u cover equal volumes. For radii 1 and 3, u = 0.5 gives the cube root of 14,
    // about 2.41, beyond the midpoint 2 because the outer part holds more volume.
    const double d = std::cbrt(inner * inner * inner + u * (outer * outer * outer - inner * inner * inner));
    e[0] = static_cast<float>(d * across * std::cos(phi));
    e[1] = static_cast<float>(d * across * std::sin(phi));
    e[2] = static_cast<float>(d * z);
}

} // namespace

void OffsetTable::Refill(RandomNumberGenerator* random, double nearClip, double radius)
{
    const float r = static_cast<float>(radius);
    const float nearSquared = static_cast<float>(nearClip * nearClip);
    const float radiusSquared = r * r;
    // The comparisons are negated so that a NaN, which fails them all, counts as an empty shell.
    const bool emptyShell = !(r > 0.0f) || !std::isfinite(radiusSquared) || !(nearSquared < radiusSquared);
    for (float* e : entries_) {
        if (emptyShell || !random) {
            e[0] = e[1] = e[2] = 0.0f;
            continue;
        }
        bool drawn = false;
        // A full ball takes up about 52 % of its cube, so few tries are usual. With the near clip
        // at 99 % of the radius only about 1.6 % of draws hit, and all 64 miss about 37 % of the
        // time.
        for (int draw = 0; draw < kMaxDraws && !drawn; ++draw) {
            const float x = random->UniformRandomFloat() * 2.0f * r - r;
            const float y = random->UniformRandomFloat() * 2.0f * r - r;
            const float z = random->UniformRandomFloat() * 2.0f * r - r;
            const float d = x * x + y * y + z * z;
            if (d >= nearSquared && d <= radiusSquared) {
                e[0] = x;
                e[1] = y;
                e[2] = z;
                drawn = true;
            }
        }
        // The test above used the square of nearClip, which drops its sign; the cube in
        // DrawInShell would not, hence fabs.
        if (!drawn) DrawInShell(random, std::fabs(nearClip), radius, e);
    }
}

Vector3 OffsetTable::Pick(RandomNumberGenerator* random, int shift) const
{
    // The sum may run past either end of the table: At masks it, so 65536 wraps to 0 and -1 to
    // 65535.
    return At(random->UniformRandomIntRange(0, kEntries - 1) + shift);
}

OffsetTable& RainOffsetTable()
{
    static OffsetTable table;
    return table;
}

OffsetTable& SnowOffsetTable()
{
    static OffsetTable table;
    return table;
}

OffsetTable& SleetOffsetTable()
{
    static OffsetTable table;
    return table;
}

} // namespace Welkara
