#include "CUDAKernelCells.h"
#include "CUDAKernels.h"

#include <cuda_runtime_api.h>

namespace Marova::CUDAKernels {

namespace {

constexpr unsigned int kBlock = 16;

dim3 Blocks(unsigned int width, unsigned int height)
{
    return dim3((width + kBlock - 1) / kBlock, (height + kBlock - 1) / kBlock);
}

// Grids are rounded up to whole blocks; the threads beyond do nothing.
__global__ void ProcessWaterKernel(const float* h0, const float* table, float* s0, float* s1, float* s2, float time,
                                   uint2 size, uint2 halfSize, float2 patch)
{
    const unsigned int x = blockIdx.x * blockDim.x + threadIdx.x;
    const unsigned int y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x >= halfSize.x || y >= halfSize.y) return;
    CUDACells::ProcessWater(x, y, h0, table, s0, s1, s2, time, size.x, size.y, patch.x, patch.y);
}

__global__ void flipSignsKernel(float* field, unsigned int nx, unsigned int ny)
{
    const unsigned int x = blockIdx.x * blockDim.x + threadIdx.x;
    const unsigned int y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x >= nx || y >= ny) return;
    CUDACells::FlipSigns(x, y, field, nx);
}

__global__ void CreateTexturesKernel(const float* h, const float* dx, const float* dz, float* displacement,
                                     float* slopeFoam, float* foam, uint2 size, float2 delta, float lambda)
{
    const unsigned int x = blockIdx.x * blockDim.x + threadIdx.x;
    const unsigned int y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x >= size.x || y >= size.y) return;
    CUDACells::CreateTextures(x, y, h, dx, dz, displacement, slopeFoam, foam, size.x, size.y, delta.x, delta.y,
                              lambda);
}

} // namespace

bool ProcessWater(const float* h0, const float* table, float* s0, float* s1, float* s2, float time, unsigned int nx,
                  unsigned int ny, float sizeX, float sizeY)
{
    ProcessWaterKernel<<<Blocks(nx / 2 + 1, ny), dim3(kBlock, kBlock)>>>(
        h0, table, s0, s1, s2, time, make_uint2(nx, ny), make_uint2(nx / 2 + 1, ny), make_float2(sizeX, sizeY));
    return cudaGetLastError() == cudaSuccess;
}

bool FlipSigns(float* field, unsigned int nx, unsigned int ny)
{
    flipSignsKernel<<<Blocks(nx, ny), dim3(kBlock, kBlock)>>>(field, nx, ny);
    return cudaGetLastError() == cudaSuccess;
}

bool CreateTextures(const float* h, const float* dx, const float* dz, float* displacement, float* slopeFoam,
                    float* foam, unsigned int nx, unsigned int ny, float deltaX, float deltaY, float lambda)
{
    CreateTexturesKernel<<<Blocks(nx, ny), dim3(kBlock, kBlock)>>>(h, dx, dz, displacement, slopeFoam, foam,
                                                                   make_uint2(nx, ny), make_float2(deltaX, deltaY),
                                                                   lambda);
    return cudaGetLastError() == cudaSuccess;
}

} // namespace Marova::CUDAKernels
