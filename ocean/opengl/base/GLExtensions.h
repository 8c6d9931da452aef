#pragma once
// Whether the driver of the current context offers an OpenGL extension, by
// its exact name. The indexed list (OpenGL 3.0 and later) is used when the
// driver has one; otherwise the space-separated extension string.
#include "GLDriver.h"

namespace Marova {

bool HasExtension(const char* name);
bool HasExtension(GLDriver& driver, const char* name);

} // namespace Marova
