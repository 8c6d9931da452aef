/*
 * Builds the volume in two passes: raw doubles for the whole grid first, then the averaged bytes.
 * The two buffers are separate because each average must read unsmoothed neighbours. Build can be
 * repeated; it drops the previous bytes first, so a failed call leaves none.
 */
#include "NoiseVolume.h"

#include <Welkara/Allocator.h>
#include <Welkara/RandomNumberGenerator.h>

namespace Welkara {

NoiseVolume::~NoiseVolume()
{
    GetDefaultAllocator()->Free(bytes_);
}

bool NoiseVolume::Build(RandomNumberGenerator* generator)
{
    GetDefaultAllocator()->Free(bytes_);
    bytes_ = nullptr;
    if (!generator) return false;

    Allocator* allocator = GetDefaultAllocator();
    auto* values = static_cast<double*>(allocator->Allocate(kByteCount * sizeof(double)));
    auto* bytes = static_cast<unsigned char*>(allocator->Allocate(kByteCount));
    if (!values || !bytes) {
        allocator->Free(values);
        allocator->Free(bytes);
        return false;
    }

    // One flat loop fixes the order of the draws, so the same generator sequence gives the same
    // volume.
    for (std::size_t i = 0; i < kByteCount; ++i) values[i] = generator->UniformRandomDouble();

    for (int z = 0; z < kSize; ++z) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                double sum[3] = {0.0, 0.0, 0.0};
                // Counts the voxels inside the grid: 27 in the interior, 18 on a face, 12 on an
                // edge, 8 at a corner.
                int count = 0;
                for (int k = z - 1; k <= z + 1; ++k) {
                    if (k < 0 || k >= kSize) continue;
                    for (int j = y - 1; j <= y + 1; ++j) {
                        if (j < 0 || j >= kSize) continue;
                        for (int i = x - 1; i <= x + 1; ++i) {
                            if (i < 0 || i >= kSize) continue;
                            const double* voxel = values + ((std::size_t(k) * kSize + j) * kSize + i) * 3;
                            sum[0] += voxel[0];
                            sum[1] += voxel[1];
                            sum[2] += voxel[2];
                            ++count;
                        }
                    }
                }
                unsigned char* out = bytes + ((std::size_t(z) * kSize + y) * kSize + x) * 3;
                // Dividing by the real count keeps the faces as bright as the interior. The cast
                // truncates: an average of 0.5 gives 127.5 and stores 127.
                for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(sum[c] / count * 255.0);
            }
        }
    }

    allocator->Free(values);
    bytes_ = bytes;
    return true;
}

} // namespace Welkara
