#pragma once
// Reads one of the ocean's GLSL files through the resource loader with its
// `#include "Name.glsl"` lines expanded (HalvaneCommon/ShaderIncludes.h).
#include <string>

namespace Marova {

class ResourceLoader;

// False when the file, or a file it includes, cannot be read; a bad include
// is logged with its reason.
bool LoadShaderSource(ResourceLoader* loader, const std::string& name, std::string* out);

} // namespace Marova
