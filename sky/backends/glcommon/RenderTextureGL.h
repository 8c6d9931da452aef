#pragma once
// Off-screen drawing: a framebuffer object with a colour texture (2-D, or one
// face of a cube map at a time) and a depth renderbuffer. Making it current
// remembers the framebuffer and viewport that were bound, and finishing gives
// exactly those back (the host's framebuffer need not be 0).
#include "TextureGL.h"

namespace WelkaraGL {

class RenderTextureGL {
public:
    // cube: six faces; mipmaps: the colour texture gets mipmaps when drawing ends.
    static RenderTextureGL* Create(int width, int height, bool cube, bool mipmaps, const char* debugName);
    ~RenderTextureGL();

    // Starts drawing into it (a cube's face 0 to 5); clear: clears colour and depth.
    bool Begin(bool clear, int face);
    // Ends drawing: the previous framebuffer and viewport come back.
    void End();

    TextureGL* Texture() { return colour_.name ? &colour_ : nullptr; }

private:
    RenderTextureGL() = default;

    GLuint framebuffer_ = 0;
    GLuint depth_ = 0;
    TextureGL colour_;
    bool mipmaps_ = false;
    bool active_ = false;
    GLint savedDraw_ = 0, savedRead_ = 0;
    GLint savedViewport_[4] = {};
};

} // namespace WelkaraGL
