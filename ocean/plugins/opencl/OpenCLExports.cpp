// The OpenCL plug-in module's exports.
#include "FFTOpenCLImpl.h"
#include "ModuleAllocator.h"
#include "OpenCLPlatforms.h"

namespace Marova {

IFFTOpenCL* GetIFFTOpenCL(Allocator* allocator)
{
    return Plugin::MakeImplementation<FFTOpenCLImpl>(allocator);
}

bool IsCompatibleOpenCL(RendererType rendererType)
{
    // Neither Direct3D 9 type nor the type without a renderer.
    if (static_cast<unsigned int>(rendererType) > OPENGL_BINDLESS && rendererType != DIRECTX11) return false;
    return !OpenCL::Platforms().empty();
}

} // namespace Marova
