#pragma once
// Off-screen drawing: a framebuffer object with a colour texture (2-D, or one
// face of a cube map at a time) and a depth renderbuffer. Making it current
// remembers the framebuffer and viewport that were bound, and finishing gives
// exactly those back (the host's framebuffer need not be 0). A cube whose
// faces are drawn small is shown at twice their size (CubeMagnifierGL): the
// faces drawn since its texture was last asked for are magnified then, once
// every face drawn in a row of calls is in place.
#include "StreamContext.h"
#include "TextureGL.h"

#include <memory>

namespace WelkaraGL {

class CubeMagnifierGL;

class RenderTextureGL {
public:
    // cube: six faces; mipmaps: the colour texture gets mipmaps when drawing
    // ends. ctx: the stream that builds a cube's magnifying pass; without
    // one, or where the pass cannot run, a cube is shown as drawn.
    static RenderTextureGL* Create(int width, int height, bool cube, bool mipmaps, const char* debugName,
                                   StreamContext* ctx = nullptr);
    ~RenderTextureGL();

    // Starts drawing into it (a cube's face 0 to 5); clear: clears colour and depth.
    bool Begin(bool clear, int face);
    // Starts drawing into the region of a 2-D texture only: the viewport and
    // the scissor on it, nothing cleared.
    bool BeginRegion(int x, int y, int width, int height);
    // Ends drawing: the previous framebuffer, viewport and scissor come back.
    void End();

    // The texture the host reads, with the faces drawn since the last call
    // magnified into it.
    TextureGL* Texture();

private:
    RenderTextureGL() = default;
    GLuint DrawnTexture() const { return drawn_ ? drawn_ : colour_.name; }
    void GenerateMipmaps();

    GLuint framebuffer_ = 0;
    GLuint depth_ = 0;
    TextureGL colour_;
    int drawnWidth_ = 0, drawnHeight_ = 0;
    // A magnified cube's faces as drawn, and the faces drawn since they were
    // last magnified (bit f for face f).
    GLuint drawn_ = 0;
    std::unique_ptr<CubeMagnifierGL> magnifier_;
    unsigned unmagnified_ = 0;
    bool mipmaps_ = false;
    bool active_ = false;
    GLint savedDraw_ = 0, savedRead_ = 0;
    GLint savedViewport_[4] = {};
    bool region_ = false;
    GLboolean savedScissor_ = GL_FALSE;
    GLint savedScissorBox_[4] = {};
};

} // namespace WelkaraGL
