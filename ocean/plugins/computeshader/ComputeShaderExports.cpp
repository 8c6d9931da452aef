// The compute-shader plug-in module's export.
#include "FFTComputeShaderImpl.h"
#include "common/ModuleAllocator.h"

namespace Marova {

IFFTComputeShader* GetIFFTComputeShader(Allocator* allocator)
{
    return Plugin::MakeImplementation<FFTComputeShaderImpl>(allocator);
}

} // namespace Marova
