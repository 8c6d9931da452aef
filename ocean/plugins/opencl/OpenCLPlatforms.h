#pragma once
// Choosing among the OpenCL platforms and devices of the process, and the
// module-wide platform cursor.
#define CL_TARGET_OPENCL_VERSION 120
#include <CL/cl.h>

#include <vector>

namespace Marova::OpenCL {

// Every platform the ICD loader reports; empty when there is none or the
// query fails.
std::vector<cl_platform_id> Platforms();

// The index of the first platform with a GPU or accelerator device, else 0.
std::size_t PreferredPlatform(const std::vector<cl_platform_id>& platforms);

// The platform's first GPU device, else its first accelerator, else its
// first device of any type; null without any.
cl_device_id PreferredDevice(cl_platform_id platform);

// Whether the platform's extension string names the extension.
bool HasExtension(cl_platform_id platform, const char* extension);

// One more than the index of the platform the process's first set-up chose;
// 0 until then, never reset.
int& PlatformCursor();

} // namespace Marova::OpenCL
