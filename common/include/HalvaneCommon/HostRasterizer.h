#pragma once
// Whether an OpenGL renderer string names a driver that rasterizes on the
// host: llvmpipe, softpipe, or Mesa's older swrast. Their buffer storage is
// host memory and they hold queued triangles in host memory until their
// threads have drawn them. The name comes first; drivers layered over one of
// them (zink, virgl) name themselves first and draw elsewhere.
#include <cstring>

namespace HalvaneCommon {

inline bool IsHostRasterizer(const char* renderer)
{
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strncmp(renderer, name, std::strlen(name)) == 0)
            return true;
    return false;
}

} // namespace HalvaneCommon
