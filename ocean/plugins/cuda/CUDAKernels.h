#pragma once
// Launches of the CUDA plug-in's three kernels on the current device, in
// blocks of 16 by 16 threads (see CUDAKernelCells.h for what each cell
// computes). Each returns false when the launch fails.

namespace Marova::CUDAKernels {

// Over the half spectrum, (nx / 2 + 1) by ny cells.
bool ProcessWater(const float* h0, const float* table, float* s0, float* s1, float* s2, float time, unsigned int nx,
                  unsigned int ny, float sizeX, float sizeY);
// Over an nx by ny real field.
bool FlipSigns(float* field, unsigned int nx, unsigned int ny);
// Over the nx by ny grid: four floats a texel into each texture, one into foam.
bool CreateTextures(const float* h, const float* dx, const float* dz, float* displacement, float* slopeFoam,
                    float* foam, unsigned int nx, unsigned int ny, float deltaX, float deltaY, float lambda);

} // namespace Marova::CUDAKernels
