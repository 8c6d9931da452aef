// The CUDA plug-in module's exports.
#include "CUDAOpenGL.h"
#include "FFTCUDAImpl.h"
#include "ModuleAllocator.h"

#include <cuda_runtime_api.h>

namespace Marova {

IFFTCUDA* GetIFFTCUDA(Allocator* allocator)
{
    return Plugin::MakeImplementation<FFTCUDAImpl>(allocator);
}

bool IsCompatible()
{
    // The vendor of the current OpenGL context; without one the adapter's
    // Direct3D 9 description would be read, and there is no Direct3D here.
    if (!CUDAOpenGL::VendorIsNVIDIA()) return false;
    int runtime = 0, driver = 0;
    if (cudaRuntimeGetVersion(&runtime) != cudaSuccess || runtime < 4000) return false;
    if (cudaDriverGetVersion(&driver) != cudaSuccess || driver <= 3999) return false;
    int count = 0; // left unwritten when the query fails
    return cudaGetDeviceCount(&count) == cudaSuccess && count > 0;
}

} // namespace Marova
