/*
 * Makes, fills, binds and frees textures, and moves pixels to and from framebuffers. The loaders
 * check their arguments, pick a format (the luminance ones ask the profile) and hand over to
 * Make2D or Make3D, which return a new TextureGL that the caller gets through the out pointer and
 * gives back to Release. A refused call leaves that pointer's target as it was. Set-up work runs
 * under ScopedBind, so the host's binding survives it, while Enable and Disable change bindings on
 * purpose and leave unit 0 active.
 */
#include "TextureCommands.h"

#include "Backend.h"
#include "TgaImage.h"
#include "ObjectLabel.h"

#include <Welkara/ResourceLoader.h>

#include <new>
#include <string>
#include <vector>

namespace WelkaraGL {

namespace {

// Binds a texture for set-up on the active unit and gives the old binding back.
class ScopedBind {
public:
    // Rows are handed over without padding, hence the alignment of 1: a row of 3 RGB pixels is 9
    // bytes, and under the usual alignment of 4 OpenGL would step 12. The active unit must not
    // change during the object's life, or the old binding would go back to the wrong unit.
    ScopedBind(GLenum target, GLuint name) : target_(target)
    {
        glGetIntegerv(target == GL_TEXTURE_3D ? GL_TEXTURE_BINDING_3D : GL_TEXTURE_BINDING_2D, &previous_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(target, name);
    }
    ~ScopedBind()
    {
        glBindTexture(target_, static_cast<GLuint>(previous_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }

private:
    GLenum target_;
    GLint previous_ = 0;
    GLint alignment_ = 4;
};

GLint Wrap(bool repeat)
{
    return repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
}

// Null leaves the texture's own channel order, which is what formats that need no remapping pass.
void ApplySwizzle(GLenum target, const GLint* swizzle)
{
    if (swizzle) glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
}

bool Positive(int a, int b, int c = 1)
{
    return a > 0 && b > 0 && c > 0;
}

// A 3D texture the context can make: a longer side is refused here rather
// than left as GL_INVALID_VALUE in the host's context.
bool Fits3D(int w, int h, int d)
{
    const int largest = Backend::Instance().Caps().Max3DTextureSize();
    return Positive(w, h, d) && w <= largest && h <= largest && d <= largest;
}

} // namespace

TextureCommands& TextureCommands::Instance()
{
    static TextureCommands commands;
    return commands;
}

TextureGL* TextureCommands::Make2D(int width, int height, GLint internalFormat, GLenum format, GLenum type,
                                   const void* pixels, bool repeatS, bool repeatT, bool mipmaps,
                                   const char* debugName, const GLint* swizzle)
{
    auto* texture = new TextureGL;
    texture->width = width;
    texture->height = height;
    glGenTextures(1, &texture->name);
    ScopedBind bind(GL_TEXTURE_2D, texture->name);
    // With null pixels this only sets aside storage, whose contents are undefined until something
    // is copied in.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(repeatS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(repeatT));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter reads mipmaps, so a texture with level 0 alone would be
    // incomplete; GL_LINEAR is set for that case.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    ApplySwizzle(GL_TEXTURE_2D, swizzle);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    LabelObject(GL_TEXTURE, texture->name, debugName);
    return texture;
}

TextureGL* TextureCommands::Make3D(int w, int h, int d, GLint internalFormat, GLenum format, GLenum type,
                                   const void* texels, bool s, bool t, bool r, const char* debugName,
                                   const GLint* swizzle)
{
    auto* texture = new TextureGL;
    texture->target = GL_TEXTURE_3D;
    texture->width = w;
    texture->height = h;
    texture->depth = d;
    glGenTextures(1, &texture->name);
    ScopedBind bind(GL_TEXTURE_3D, texture->name);
    glTexImage3D(GL_TEXTURE_3D, 0, internalFormat, w, h, d, 0, format, type, texels);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, Wrap(s));
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, Wrap(t));
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, Wrap(r));
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Volumes have level 0 alone, so the filter must not ask for mipmaps.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ApplySwizzle(GL_TEXTURE_3D, swizzle);
    LabelObject(GL_TEXTURE, texture->name, debugName);
    return texture;
}

// Loads, decodes, widens to RGBA and uploads with mipmaps. A failed load or decode is reported to
// the loader by name; a missing argument or loader just returns false. Without a debug name the
// resource name labels the texture.
bool TextureCommands::LoadFromFile(const char* resourceName, void** out, bool repeatS, bool repeatT,
                                   const char* debugName)
{
    Welkara::ResourceLoader* loader = Backend::Instance().Loader();
    if (!resourceName || !out || !loader) return false;
    char* data = nullptr;
    unsigned size = 0;
    if (!loader->LoadResource(resourceName, &data, &size, false) || !data) {
        loader->NoteUnusableResource(resourceName);
        return false;
    }
    // No exception may leave the module's C exports: an image too large for
    // memory fails to load like a broken one.
    TgaImage image;
    std::vector<std::uint8_t> rgba;
    bool decoded = false;
    // Both calls allocate, so both sit inside the try.
    try {
        decoded = image.Decode(reinterpret_cast<const unsigned char*>(data), size);
        if (decoded) rgba = image.ToRgba();
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    // Placed after the try so that the file's bytes are freed whether decoding worked, failed or
    // threw; the decoded pixels are a separate copy.
    loader->FreeResource(data);
    if (!decoded) {
        loader->NoteUnusableResource(resourceName);
        return false;
    }
    *out = Make2D(image.Width(), image.Height(), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data(), repeatS, repeatT,
                  true, debugName ? debugName : resourceName, nullptr);
    return true;
}

bool TextureCommands::LoadLuminanceAlpha(const void* pixels, int width, int height, void** out, bool repeatS,
                                         bool repeatT, const char* debugName)
{
    if (!pixels || !out || !Positive(width, height)) return false;
    // The profile decides how two channels are stored. The swizzle mask is passed only when the
    // format asks for one, and it points into this local, which outlives the call that reads it.
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceAlphaBytes();
    *out = Make2D(width, height, f.internalFormat, f.format, f.type, pixels, repeatS, repeatT, true, debugName,
                  f.swizzle ? f.swizzleMask : nullptr);
    return true;
}

bool TextureCommands::LoadFloatRGB(const float* pixels, int width, int height, void** out, const char* debugName)
{
    // Float images are refused unless the backend reports float textures. They repeat along both
    // axes and get no mipmaps.
    if (!pixels || !out || !Positive(width, height) || !Backend::Instance().HasFloatTextures()) return false;
    *out = Make2D(width, height, GL_RGB32F, GL_RGB, GL_FLOAT, pixels, true, true, false, debugName, nullptr);
    return true;
}

bool TextureCommands::LoadFloat(const float* pixels, int width, int height, void** out, const char* debugName)
{
    if (!pixels || !out || !Positive(width, height) || !Backend::Instance().HasFloatTextures()) return false;
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceFloats();
    *out = Make2D(width, height, f.internalFormat, f.format, f.type, pixels, true, true, false, debugName,
                  f.swizzle ? f.swizzleMask : nullptr);
    return true;
}

bool TextureCommands::Load3D(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r,
                             const char* debugName)
{
    if (!texels || !out || !Fits3D(w, h, d)) return false;
    *out = Make3D(w, h, d, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, texels, s, t, r, debugName, nullptr);
    return true;
}

bool TextureCommands::Load3DRGB(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r,
                                const char* debugName)
{
    if (!texels || !out || !Fits3D(w, h, d)) return false;
    *out = Make3D(w, h, d, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, texels, s, t, r, debugName, nullptr);
    return true;
}

bool TextureCommands::Load3DLA(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r,
                               const char* debugName)
{
    if (!texels || !out || !Fits3D(w, h, d)) return false;
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceAlphaBytes();
    *out = Make3D(w, h, d, f.internalFormat, f.format, f.type, texels, s, t, r, debugName,
                  f.swizzle ? f.swizzleMask : nullptr);
    return true;
}

bool TextureCommands::Load3DFloat(const float* texels, int w, int h, int d, void** out, bool s, bool t, bool r,
                                  const char* debugName)
{
    if (!texels || !out || !Fits3D(w, h, d) || !Backend::Instance().HasFloatTextures()) return false;
    *out = Make3D(w, h, d, GL_RGBA32F, GL_RGBA, GL_FLOAT, texels, s, t, r, debugName, nullptr);
    return true;
}

// Replaces a box of texels inside an existing volume. The box must lie wholly within it: in a
// volume 32 wide, x = 24 with width 8 fits and width 9 is refused. Pitches are in bytes, and a row
// needs at least two per texel.
bool TextureCommands::SubLoad3DLA(const void* texels, int width, int height, int depth, int x, int y, int z,
                                  int rowPitch, int slicePitch, TextureGL* texture)
{
    if (!texels || !texture || texture->target != GL_TEXTURE_3D || !Positive(width, height, depth) || x < 0 ||
        y < 0 || z < 0 || x + width > texture->width || y + height > texture->height ||
        z + depth > texture->depth || rowPitch < 2 * width || slicePitch < rowPitch * height)
        return false;
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceAlphaBytes();
    ScopedBind bind(GL_TEXTURE_3D, texture->name);
    // ScopedBind looks after the alignment only, so these two are saved and put back here; left
    // set, they would skew later uploads.
    GLint rowLength = 0, imageHeight = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_IMAGE_HEIGHT, &imageHeight);
    // OpenGL counts the row length in pixels and the image height in rows. With two bytes per
    // texel, a row pitch of 64 gives 32 pixels, and a slice pitch of 2048 gives 2048 / 64 = 32
    // rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch / 2);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, slicePitch / rowPitch);
    glTexSubImage3D(GL_TEXTURE_3D, 0, x, y, z, width, height, depth, f.format, f.type, texels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
    return true;
}

// Reserves an empty, clamped texture without mipmaps, in the same profile format that
// CopyLuminanceIntoTexture uploads with.
void TextureCommands::CreateLuminance(int width, int height, void** out, const char* debugName)
{
    if (!out || !Positive(width, height)) return;
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceBytes();
    *out = Make2D(width, height, f.internalFormat, f.format, f.type, nullptr, false, false, false, debugName,
                  f.swizzle ? f.swizzleMask : nullptr);
}

// Copies from the bound read framebuffer to the texture's origin. A larger area is clipped to the
// texture: 640 columns asked of one 512 wide copies 512.
void TextureCommands::CopyLuminanceFromScreen(int x, int y, int width, int height, TextureGL* texture)
{
    if (!texture || texture->target != GL_TEXTURE_2D || !Positive(width, height)) return;
    ScopedBind bind(GL_TEXTURE_2D, texture->name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width < texture->width ? width : texture->width,
                        height < texture->height ? height : texture->height);
}

// Too large an image is refused rather than clipped, since the width also tells OpenGL how far
// apart the rows of pixels lie.
void TextureCommands::CopyLuminanceIntoTexture(TextureGL* texture, const void* pixels, int width, int height)
{
    if (!texture || !pixels || texture->target != GL_TEXTURE_2D || !Positive(width, height) ||
        width > texture->width || height > texture->height)
        return;
    const ChannelFormat f = Backend::Instance().GetProfile().LuminanceBytes();
    ScopedBind bind(GL_TEXTURE_2D, texture->name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, f.format, f.type, pixels);
}

// A null texture leaves the unit's binding alone and the profile untold, yet unit 0 still becomes
// the active one.
void TextureCommands::Enable(StreamContext& ctx, TextureGL* texture, int unit)
{
    if (unit < 0) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (texture) {
        glBindTexture(texture->target, texture->name);
        Backend::Instance().GetProfile().TextureUnitChanged(ctx, unit, texture->target, true);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Only the unit is given, not what was bound there, so both targets are cleared and reported to
// the profile.
void TextureCommands::Disable(StreamContext& ctx, int unit)
{
    if (unit < 0) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
    Profile& profile = Backend::Instance().GetProfile();
    profile.TextureUnitChanged(ctx, unit, GL_TEXTURE_2D, false);
    profile.TextureUnitChanged(ctx, unit, GL_TEXTURE_3D, false);
    glActiveTexture(GL_TEXTURE0);
}

// A texture that is not owned is left alone. Deleting the handle also deletes the OpenGL name, so
// the context must be current.
bool TextureCommands::Release(TextureGL* texture)
{
    if (!texture || !texture->owned) return false;
    delete texture;
    return true;
}

bool TextureCommands::GetPixels(int x, int y, int width, int height, void* out)
{
    if (!out || !Positive(width, height)) return false;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // RGBA rows are multiples of 4 bytes, but a host alignment of 8 would pad a row of 3 pixels
    // from 12 bytes to 16 and overrun a buffer of width * height * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return true;
}

// Uploads the pixels to a temporary texture, attaches it to a temporary read framebuffer and blits
// it unscaled, so no shader or vertex state is involved.
bool TextureCommands::SetPixels(int x, int y, int width, int height, const void* pixels)
{
    if (!pixels || !Positive(width, height)) return false;
    auto* texture = Make2D(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, pixels, false, false, false, nullptr,
                           nullptr);
    GLuint readFramebuffer = 0;
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGenFramebuffers(1, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
    glBlitFramebuffer(0, 0, width, height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Rebound before the delete, because deleting a bound framebuffer falls back to 0, which need
    // not be the host's.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    glDeleteFramebuffers(1, &readFramebuffer);
    delete texture;
    return true;
}

} // namespace WelkaraGL
