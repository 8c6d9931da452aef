#include "OffsetTable.h"

#include <Welkara/RandomNumberGenerator.h>

namespace Welkara {

void OffsetTable::Refill(RandomNumberGenerator* random, double nearClip, double radius)
{
    const float r = static_cast<float>(radius);
    const float nearSquared = static_cast<float>(nearClip * nearClip);
    const float radiusSquared = r * r;
    const bool emptyShell = !(r > 0.0f) || !(nearSquared < radiusSquared);
    for (float* e : entries_) {
        if (emptyShell || !random) {
            e[0] = e[1] = e[2] = 0.0f;
            continue;
        }
        for (;;) {
            const float x = random->UniformRandomFloat() * 2.0f * r - r;
            const float y = random->UniformRandomFloat() * 2.0f * r - r;
            const float z = random->UniformRandomFloat() * 2.0f * r - r;
            const float d = x * x + y * y + z * z;
            if (d >= nearSquared && d <= radiusSquared) {
                e[0] = x;
                e[1] = y;
                e[2] = z;
                break;
            }
        }
    }
}

Vector3 OffsetTable::Pick(RandomNumberGenerator* random, int shift) const
{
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
