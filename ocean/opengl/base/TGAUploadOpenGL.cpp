#include "TGAUploadOpenGL.h"

#include "EnvironmentOpenGL.h"
#include "GLCapabilities.h"
#include "GLEntryPoints.h"
#include "GLExtensions.h"

#include <Marova/Environment.h>

#include "base/TGALoader.h"

#include <HalvanePlatform/ModuleLoader.h>

namespace Marova {

namespace {

// A rasterizer on the host takes the textures plain: it decoded a
// compressed texel in its shader code at every read (the sea's fragment
// shader spent about a third of its time on it).
bool CompressTextures(const Environment* environment)
{
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment);
    const GLCapabilities* capabilities = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    return !capabilities || capabilities->CompressesTextures();
}

// GLU builds the mipmaps on drivers that cannot; it is loaded only there, so
// that a host on any other driver neither links nor loads it.
using BuildMipmapsFunction = GLint (*)(GLenum target, GLint components, GLsizei width, GLsizei height,
                                       GLenum format, GLenum type, const void* data);
BuildMipmapsFunction GLUBuild2DMipmaps()
{
    static const BuildMipmapsFunction function = [] {
        Platform::ModuleHandle glu = Platform::LoadModule("libGLU.so.1");
        return reinterpret_cast<BuildMipmapsFunction>(Platform::FindSymbol(glu, "gluBuild2DMipmaps"));
    }();
    return function;
}

} // namespace

bool UploadTGATexture(const TGALoader& image, const Environment* environment)
{
    if (!image.GetData()) return false;
    const RendererType rendererType = environment ? environment->GetRendererType() : OPENGL_LEGACY;

    const GLEntryPoints& gl = GLFunctions();
    const bool generateMipmap = (HasExtension("GL_EXT_framebuffer_object") || rendererType >= OPENGL_CORE_A) &&
                                gl.glGenerateMipmap;

    const bool compress = CompressTextures(environment);
    GLenum format = GL_RGBA, internalFormat = compress ? GL_COMPRESSED_RGBA : GL_RGBA8, components = GL_RGBA;
    if (image.GetBytesPerPixel() == 3) {
        format = GL_RGB;
        internalFormat = compress ? GL_COMPRESSED_RGB : GL_RGB8;
        components = GL_RGB;
    } else if (image.GetBytesPerPixel() == 1) {
        // Drivers old enough to need GLU know no red-only format.
        format = generateMipmap ? GL_RED : GL_LUMINANCE;
        internalFormat = compress ? GL_COMPRESSED_RED : GL_R8;
        components = GL_LUMINANCE;
    }

    // Rows of 1- and 3-byte pixels are tightly packed in the image.
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    if (generateMipmap) {
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.GetWidth(), image.GetHeight(), 0, format,
                     GL_UNSIGNED_BYTE, image.GetData());
        gl.glGenerateMipmap(GL_TEXTURE_2D);
    } else if (BuildMipmapsFunction buildMipmaps = GLUBuild2DMipmaps()) {
        buildMipmaps(GL_TEXTURE_2D, components, image.GetWidth(), image.GetHeight(), format, GL_UNSIGNED_BYTE,
                     image.GetData());
    } else {
        // Without GLU the driver's own mipmap generation of OpenGL 1.4.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, image.GetWidth(), image.GetHeight(), 0, format,
                     GL_UNSIGNED_BYTE, image.GetData());
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    return true;
}

} // namespace Marova
