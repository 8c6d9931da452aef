/*
 * Looks up a small set of OpenGL functions at run time, keeps them in one module-wide table, and
 * uses them to make, upload from and delete the pixel buffers that carry texels into textures.
 * Fetch fills the table and has to run first, with the context current. MakePixelBuffer and
 * UploadFromBuffers need HasBufferFunctions to have returned true, while DeleteBuffers tests its
 * own pointer. VendorIsNVIDIA looks up its function itself, so it works before any Fetch.
 */
#include "CUDAOpenGL.h"

#include "shared/CurrentGLContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace Marova::CUDAOpenGL {

namespace {

struct EntryPoints {
    void (*genBuffers)(GLsizei, GLuint*) = nullptr;
    void (*bindBuffer)(GLenum, GLuint) = nullptr;
    void (*bufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
    void (*deleteBuffers)(GLsizei, const GLuint*) = nullptr;
    void (*activeTexture)(GLenum) = nullptr;
    void (*textureSubImage2D)(GLuint, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
    void (*bindTexture)(GLenum, GLuint) = nullptr;
    void (*texSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) = nullptr;
};

EntryPoints g_gl;

template <typename Function>
void Find(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(GetGLProcAddress(name));
}

} // namespace

void Fetch()
{
    // Clears the table first so that a lost context or a missing function leaves null here, not a
    // pointer fetched for an earlier context.
    g_gl = EntryPoints();
    if (!CurrentGLContext()) return;
    Find(g_gl.genBuffers, "glGenBuffers");
    Find(g_gl.bindBuffer, "glBindBuffer");
    Find(g_gl.bufferData, "glBufferData");
    Find(g_gl.deleteBuffers, "glDeleteBuffers");
    Find(g_gl.activeTexture, "glActiveTexture");
    Find(g_gl.textureSubImage2D, "glTextureSubImage2D");
    Find(g_gl.bindTexture, "glBindTexture");
    Find(g_gl.texSubImage2D, "glTexSubImage2D");
}

bool HasBufferFunctions()
{
    return g_gl.genBuffers && g_gl.bindBuffer && g_gl.bufferData && g_gl.deleteBuffers && g_gl.activeTexture &&
           g_gl.bindTexture && g_gl.texSubImage2D;
}

bool VendorIsNVIDIA()
{
    if (!CurrentGLContext()) return false;
    auto getString = reinterpret_cast<const GLubyte* (*)(GLenum)>(GetGLProcAddress("glGetString"));
    const auto* vendor = getString ? reinterpret_cast<const char*>(getString(GL_VENDOR)) : nullptr;
    return vendor && std::strstr(vendor, "NVIDIA");
}

unsigned int MakePixelBuffer(unsigned int buffer, std::size_t bytes)
{
    if (!buffer) g_gl.genBuffers(1, &buffer);
    if (!buffer) return 0;
    g_gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // Null data gives the buffer a fresh, unfilled store of this size under the same name, so a
    // repeated call resizes it.
    g_gl.bufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    g_gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return buffer;
}

void DeleteBuffers(unsigned int buffers[2])
{
    if (g_gl.deleteBuffers) {
        for (int i = 0; i < 2; ++i)
            if (buffers[i]) g_gl.deleteBuffers(1, &buffers[i]);
    }
    // Zeroed so that a second call deletes nothing and MakePixelBuffer generates new names.
    buffers[0] = buffers[1] = 0;
}

void UploadFromBuffers(const unsigned int textures[2], const unsigned int buffers[2], int width, int height,
                       bool direct)
{
    if (direct && g_gl.textureSubImage2D) {
        for (int i = 0; i < 2; ++i) {
            g_gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[i]);
            // With a buffer bound to the unpack target, the null pointer means offset 0 in that
            // buffer, not host memory.
            g_gl.textureSubImage2D(textures[i], 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, nullptr);
        }
    } else {
        for (int i = 0; i < 2; ++i) {
            g_gl.activeTexture(GL_TEXTURE2 + i);
            g_gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[i]);
            g_gl.bindTexture(GL_TEXTURE_2D, textures[i]);
            g_gl.texSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, nullptr);
        }
    }
    g_gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    g_gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

} // namespace Marova::CUDAOpenGL
