#pragma once
// The text every stage of the ocean's GLSL programs starts with: the GLSL
// version for the renderer type and the defines for the capabilities in use.
#include <Marova/RendererType.h>

#include <string>

namespace Marova {

class Environment;
struct GLCapabilities;

namespace OpenGLUtils {

// Appends the header for the environment's renderer type and capabilities.
void GetGLSLHeader(std::string& out, const Environment* environment);
void GetGLSLHeader(std::string& out, RendererType rendererType, const GLCapabilities& capabilities);

} // namespace OpenGLUtils
} // namespace Marova
