/*
 * Builds the distance map ring by ring: cloud voxels form the first front, and each pass writes
 * the next distance into untouched neighbours, which become the following front. The map doubles
 * as the visited mark, with kMaxClearance meaning not reached.
 */
#include "StratocumulusClearance.h"

#include <cstddef>

namespace Welkara {

// A breadth-first walk out from every cloud voxel at once over the 26
// neighbours: each step is one voxel in the largest axis offset.
WkVector<std::uint8_t> StratocumulusClearance(const WkVector<std::uint8_t>& volume, int gridX, int gridZ, int gridY,
                                              bool wrap)
{
    const std::size_t count = static_cast<std::size_t>(gridX) * gridZ * gridY;
    WkVector<std::uint8_t> clearance(count, kMaxClearance);
    // A volume too short for the grid is treated as holding no cloud.
    if (count == 0 || volume.size() < count * 2) return clearance;
    WkVector<std::uint32_t> front, next;
    for (std::size_t i = 0; i < count; ++i)
        if (volume[2 * i] != 0) {
            clearance[i] = 0;
            front.push_back(static_cast<std::uint32_t>(i));
        }
    const std::size_t row = static_cast<std::size_t>(gridX), slice = row * gridZ;
    // Stops short of kMaxClearance, so that value stands for that far or farther.
    for (int distance = 1; distance < kMaxClearance && !front.empty(); ++distance) {
        next.clear();
        for (std::uint32_t i : front) {
            // In a grid of 4 by 3 per layer, index 17 gives x = 1, z = 4 % 3 = 1 and y = 1.
            const int x = static_cast<int>(i % row), z = static_cast<int>(i / row % gridZ),
                      y = static_cast<int>(i / slice);
            for (int dy = -1; dy <= 1; ++dy) {
                const int ny = y + dy;
                // Height never wraps, even when x and z do.
                if (ny < 0 || ny >= gridY) continue;
                for (int dz = -1; dz <= 1; ++dz) {
                    int nz = z + dz;
                    // Adding gridZ first keeps the remainder from going negative: -1 of 64 becomes
                    // 63.
                    if (wrap) nz = (nz + gridZ) % gridZ;
                    else if (nz < 0 || nz >= gridZ) continue;
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx;
                        if (wrap) nx = (nx + gridX) % gridX;
                        else if (nx < 0 || nx >= gridX) continue;
                        const std::size_t n = static_cast<std::size_t>(ny) * slice + nz * row + nx;
                        // The first distance written is the smallest, as nearer rings are finished
                        // earlier.
                        if (clearance[n] != kMaxClearance) continue;
                        clearance[n] = static_cast<std::uint8_t>(distance);
                        next.push_back(static_cast<std::uint32_t>(n));
                    }
                }
            }
        }
        front.swap(next);
    }
    return clearance;
}

} // namespace Welkara
