// The OpenCL plug-in module's exports.
#include "FFTOpenCLImpl.h"
#include "common/ModuleAllocator.h"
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
    // One reported platform is enough for a yes; no device is queried here, so Setup can still
    // fail after it.
    return !OpenCL::Platforms().empty();
}

bool OpenCLDeviceIsCPU()
{
    // Null or failed queries answer false, the same as for a GPU.
    const std::vector<cl_platform_id> platforms = OpenCL::Platforms();
    if (platforms.empty()) return false;
    const cl_device_id device = OpenCL::PreferredDevice(platforms[OpenCL::PreferredPlatform(platforms)]);
    cl_device_type type = 0;
    if (!device || clGetDeviceInfo(device, CL_DEVICE_TYPE, sizeof type, &type, nullptr) != CL_SUCCESS) return false;
    // The device type is a bit field, and a CPU device may carry the default bit too, so bits are
    // tested instead of comparing for equality.
    return (type & CL_DEVICE_TYPE_CPU) && !(type & (CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_ACCELERATOR));
}

} // namespace Marova
