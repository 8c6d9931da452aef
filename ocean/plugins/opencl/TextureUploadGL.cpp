/*
 * Fetches OpenGL entry points at run time and writes float texels into an existing texture through
 * them. Load has to succeed before Upload, which calls the pointers unchecked, and the context
 * must be current for both. Upload saves the two bindings it changes and restores them at the end.
 */
#include "TextureUploadGL.h"

#include "shared/CurrentGLContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace Marova {

bool TextureUploadGL::Load()
{
    *this = TextureUploadGL();
    if (!CurrentGLContext()) return false;
    getIntegerv_ = reinterpret_cast<GetIntegerv>(GetGLProcAddress("glGetIntegerv"));
    bindTexture_ = reinterpret_cast<BindTexture>(GetGLProcAddress("glBindTexture"));
    bindBuffer_ = reinterpret_cast<BindBuffer>(GetGLProcAddress("glBindBuffer"));
    texSubImage2D_ = reinterpret_cast<TexSubImage2D>(GetGLProcAddress("glTexSubImage2D"));
    // All or nothing: one missing entry point clears the rest, so the single pointer IsLoaded
    // tests stands for all four.
    if (getIntegerv_ && bindTexture_ && bindBuffer_ && texSubImage2D_) return true;
    *this = TextureUploadGL();
    return false;
}

void TextureUploadGL::Upload(unsigned int texture, int width, int height, const float* texels,
                             std::size_t rowPitch) const
{
    GLint boundTexture = 0, boundUnpackBuffer = 0;
    getIntegerv_(GL_TEXTURE_BINDING_2D, &boundTexture);
    // With an unpack buffer bound, glTexSubImage2D would take the texel pointer as an offset into
    // that buffer.
    getIntegerv_(GL_PIXEL_UNPACK_BUFFER_BINDING, &boundUnpackBuffer);
    // The texels come from client memory.
    if (boundUnpackBuffer) bindBuffer_(GL_PIXEL_UNPACK_BUFFER, 0);
    bindTexture_(GL_TEXTURE_2D, texture);
    // A texel is 16 bytes, so a width of 64 is tightly packed at a pitch of 1024 and goes up in
    // one call; a padded image goes row by row.
    if (rowPitch == sizeof(float) * 4 * static_cast<std::size_t>(width)) {
        texSubImage2D_(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, texels);
    } else {
        const auto* rows = reinterpret_cast<const unsigned char*>(texels);
        for (int y = 0; y < height; ++y)
            texSubImage2D_(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_RGBA, GL_FLOAT, rows + rowPitch * y);
    }
    bindTexture_(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    if (boundUnpackBuffer) bindBuffer_(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(boundUnpackBuffer));
}

} // namespace Marova
