/*
 * Builds the opening lines of a shader from the renderer type and capabilities. Text is appended,
 * never cleared, and without an OpenGL environment the string stays as it was.
 */
#include "GLSLHeader.h"

#include "GLCapabilities.h"

#include <Marova/Environment.h>

#include "EnvironmentOpenGL.h"

namespace Marova {
namespace OpenGLUtils {

void GetGLSLHeader(std::string& out, const Environment* environment)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    if (!environmentGL || !environmentGL->GetCapabilities()) return;
    GetGLSLHeader(out, environment->GetRendererType(), *environmentGL->GetCapabilities());
}

// The #version line comes first because GLSL accepts nothing but comments and white space before
// it.
void GetGLSLHeader(std::string& out, RendererType rendererType, const GLCapabilities& capabilities)
{
    if (rendererType == OPENGL_LEGACY) {
        out += "#version 120\n";
    } else if (rendererType < OPENGL_BINDLESS) {
        out += "#version 150\n#define OPENGL32\n";
    } else {
        out += "#version 450\n#define OPENGL32\n";
        if (capabilities.bindlessTextures)
            out += "#extension GL_ARB_bindless_texture : require\n#define BINDLESS_TEXTURES\n";
    }
    // Version 1.20 has no uniform blocks of its own, so only the legacy header also enables the
    // extension.
    if (capabilities.hasUBOs)
        out += rendererType == OPENGL_LEGACY ? "#extension GL_ARB_uniform_buffer_object : enable\n#define USE_UBO\n"
                                             : "#define USE_UBO\n";
}

} // namespace OpenGLUtils
} // namespace Marova
