#pragma once
// Lists that cross the renderer back-end module boundary by pointer; both
// sides are built against this one definition.
#include <Welkara/Vector3.h>

#include <string>
#include <vector>

namespace Welkara {

// Preprocessor defines handed to a shader compile ("NAME" or "NAME=VALUE").
using ShaderDefineList = std::vector<std::string>;

// The application's own shader objects, attached by the back-end to every
// program it links.
using UserShaderList = std::vector<unsigned>;

// The points of an antialiased polyline (DrawAALines), such as a lightning
// branch.
using LinePointList = std::vector<Vector3>;

} // namespace Welkara
