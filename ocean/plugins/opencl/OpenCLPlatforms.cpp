/*
 * Asks the OpenCL runtime for its platforms, devices and extensions, and turns a failed query into
 * an empty, null or false answer, so callers handle no error codes. PreferredPlatform and
 * PreferredDevice look for the same device types, so a platform picked for its GPU or accelerator
 * yields such a device. The cursor is the one thing kept between calls.
 */
#include "OpenCLPlatforms.h"

#include <sstream>
#include <string>

namespace Marova::OpenCL {

namespace {

bool HasDevice(cl_platform_id platform, cl_device_type type)
{
    cl_uint count = 0;
    return clGetDeviceIDs(platform, type, 0, nullptr, &count) == CL_SUCCESS && count > 0;
}

} // namespace

std::vector<cl_platform_id> Platforms()
{
    cl_uint count = 0;
    if (clGetPlatformIDs(0, nullptr, &count) != CL_SUCCESS || count == 0) return {};
    std::vector<cl_platform_id> platforms(count);
    if (clGetPlatformIDs(count, platforms.data(), nullptr) != CL_SUCCESS) return {};
    return platforms;
}

// GPU and accelerator rank equally here: with an accelerator on platform 0 and a GPU on platform
// 1, the answer is 0. An empty list gives 0 too, so callers must check for that before indexing.
std::size_t PreferredPlatform(const std::vector<cl_platform_id>& platforms)
{
    for (std::size_t i = 0; i < platforms.size(); ++i)
        if (HasDevice(platforms[i], CL_DEVICE_TYPE_GPU) || HasDevice(platforms[i], CL_DEVICE_TYPE_ACCELERATOR))
            return i;
    return 0;
}

cl_device_id PreferredDevice(cl_platform_id platform)
{
    for (const cl_device_type type : {cl_device_type{CL_DEVICE_TYPE_GPU}, cl_device_type{CL_DEVICE_TYPE_ACCELERATOR},
                                      cl_device_type{CL_DEVICE_TYPE_ALL}}) {
        cl_device_id device = nullptr;
        if (clGetDeviceIDs(platform, type, 1, &device, nullptr) == CL_SUCCESS && device) return device;
    }
    return nullptr;
}

bool HasExtension(cl_platform_id platform, const char* extension)
{
    std::size_t size = 0;
    if (clGetPlatformInfo(platform, CL_PLATFORM_EXTENSIONS, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return false;
    std::string text(size, '\0');
    if (clGetPlatformInfo(platform, CL_PLATFORM_EXTENSIONS, size, text.data(), nullptr) != CL_SUCCESS) return false;
    // The reported size counts the terminating null; going through c_str() drops it, or the last
    // name would never match.
    std::istringstream names(text.c_str());
    // Whole names are compared, so an extension whose name merely begins with the wanted one does
    // not count.
    for (std::string name; names >> name;)
        if (name == extension) return true;
    return false;
}

int& PlatformCursor()
{
    static int cursor = 0;
    return cursor;
}

} // namespace Marova::OpenCL
