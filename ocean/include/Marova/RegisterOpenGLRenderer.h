#pragma once
// Makes the OpenGL renderer available: registers the OpenGL environment's
// factory and the ocean's OpenGL parts (grid, water model, lighting model)
// for the five OpenGL renderer types. Call it once before
// initialising an environment for an OpenGL type (a registration made by a
// static initialiser would be dropped when the library is linked statically).

namespace Marova {

void RegisterOpenGLRenderer();

} // namespace Marova
