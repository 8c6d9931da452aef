#pragma once
// Textures: made from pixels or from the resource folder's TGA files, bound to
// units, read back. The two flags of the 2-D loaders and the three of the 3-D
// ones are repeat (else clamp) along S, T (and R); 2-D textures get mipmaps.
#include "StreamContext.h"
#include "TextureGL.h"

namespace WelkaraGL {

class TextureCommands {
public:
    static TextureCommands& Instance();

    bool LoadFromFile(const char* resourceName, void** out, bool repeatS, bool repeatT, const char* debugName);
    // Two bytes per pixel: luminance, alpha.
    bool LoadLuminanceAlpha(const void* pixels, int width, int height, void** out, bool repeatS, bool repeatT,
                            const char* debugName);
    bool LoadFloatRGB(const float* pixels, int width, int height, void** out, const char* debugName);
    bool LoadFloat(const float* pixels, int width, int height, void** out, const char* debugName);
    // Volumes: RGBA bytes, RGB bytes, luminance-alpha bytes, RGBA floats.
    bool Load3D(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r, const char* debugName);
    bool Load3DRGB(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r, const char* name);
    bool Load3DLA(const void* texels, int w, int h, int d, void** out, bool s, bool t, bool r, const char* name);
    bool Load3DFloat(const float* texels, int w, int h, int d, void** out, bool s, bool t, bool r, const char* name);
    bool SubLoad3DLA(const void* texels, int width, int height, int depth, int x, int y, int z, int rowPitch,
                     int slicePitch, TextureGL* texture);
    void CreateLuminance(int width, int height, void** out, const char* debugName);
    void CopyLuminanceFromScreen(int x, int y, int width, int height, TextureGL* texture);
    void CopyLuminanceIntoTexture(TextureGL* texture, const void* pixels, int width, int height);

    void Enable(StreamContext& ctx, TextureGL* texture, int unit);
    void Disable(StreamContext& ctx, int unit);
    bool Release(TextureGL* texture);

    // RGBA bytes of the bound read framebuffer, bottom row first.
    bool GetPixels(int x, int y, int width, int height, void* out);
    // RGBA bytes written into the bound draw framebuffer.
    bool SetPixels(int x, int y, int width, int height, const void* pixels);

private:
    TextureGL* Make2D(int width, int height, GLint internalFormat, GLenum format, GLenum type, const void* pixels,
                      bool repeatS, bool repeatT, bool mipmaps, const char* debugName, const GLint* swizzle);
    TextureGL* Make3D(int w, int h, int d, GLint internalFormat, GLenum format, GLenum type, const void* texels,
                      bool s, bool t, bool r, const char* debugName, const GLint* swizzle);
};

} // namespace WelkaraGL
