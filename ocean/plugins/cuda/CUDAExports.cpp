// The CUDA plug-in module's exports.
#include "CUDAOpenGL.h"
#include "FFTCUDAImpl.h"
#include "common/ModuleAllocator.h"

#include <HalvanePlatform/ModuleLoader.h>

#include <cuda_runtime_api.h>
#include <cufft.h>

namespace Marova {

namespace {

// The CUDA run time and cuFFT each carry a C++ run time of their own, which
// allocates as they load and never frees: unloaded with this module, every
// load of it would leak that. They stay for the process.
[[maybe_unused]] const bool cudaLibrariesKept =
    Platform::KeepModuleLoaded(reinterpret_cast<const void*>(&cudaRuntimeGetVersion))
    && Platform::KeepModuleLoaded(reinterpret_cast<const void*>(&cufftDestroy));

} // namespace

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
