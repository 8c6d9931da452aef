/*
 * Redirects drawing into a texture and hands that texture out for reading. Create sizes the
 * attachments and checks the framebuffer; Begin or BeginRegion saves the caller's bindings and End
 * puts them back. A cube with a magnifier has two textures: drawing lands in drawn_, and Texture
 * enlarges the changed faces into colour_, tracked by the bits of unmagnified_. Without one,
 * drawing goes straight into colour_ and End refreshes its mipmaps. The GL context must be current
 * throughout, destruction included.
 */
#include "RenderTextureGL.h"

#include "Backend.h"
#include "CubeMagnifierGL.h"
#include "ObjectLabel.h"

namespace WelkaraGL {

namespace {

// A colour texture of the size, bound as kind when this returns.
GLuint MakeColour(GLenum kind, int width, int height, bool mipmaps)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(kind, name);
    const bool cube = kind == GL_TEXTURE_CUBE_MAP;
    // The six face targets have consecutive values, so adding 0 to 5 reaches each of them; a 2-D
    // texture takes a single pass.
    for (int face = 0; face < (cube ? 6 : 1); ++face)
        glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(kind, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(kind, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(kind, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The mipmap filter makes a texture with level 0 alone incomplete, so the levels are generated
    // at once, before anything has been drawn.
    glTexParameteri(kind, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    if (mipmaps) glGenerateMipmap(kind);
    return name;
}

// A doubled cube needs square faces, a size the magnifier accepts and a driver limit of at least
// twice the width. With a limit of 4096, width 2048 passes that last test and 2049 (4098) does
// not.
bool Magnifies(int width, int height)
{
    if (width != height || width > CubeMagnifierGL::kLargestMagnified) return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &largest);
    return 2 * width <= largest;
}

} // namespace

// Null for an empty size or an incomplete framebuffer; otherwise the caller owns the result.
RenderTextureGL* RenderTextureGL::Create(int width, int height, bool cube, bool mipmaps, const char* debugName,
                                         StreamContext* ctx)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto* target = new RenderTextureGL;
    target->mipmaps_ = mipmaps;
    // Without a magnifier scale stays 1 and drawn_ stays 0. With one, a cube of 256 gets a colour_
    // of 512, while drawn_, the depth buffer and the viewport stay at 256.
    if (cube && ctx && Magnifies(width, height)) target->magnifier_.reset(CubeMagnifierGL::Create(*ctx));
    const int scale = target->magnifier_ ? 2 : 1;
    target->colour_.owned = false;
    target->colour_.width = scale * width;
    target->colour_.height = scale * height;
    target->drawnWidth_ = width;
    target->drawnHeight_ = height;
    // Binding GL_FRAMEBUFFER replaces the draw and the read binding together, and the two may
    // differ, so each is saved by itself.
    GLint previousDraw = 0, previousRead = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGenFramebuffers(1, &target->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
    const GLenum kind = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    target->colour_.target = kind;
    GLint previousTexture = 0;
    glGetIntegerv(cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &previousTexture);
    target->colour_.name = MakeColour(kind, scale * width, scale * height, mipmaps);
    LabelObject(GL_TEXTURE, target->colour_.name, debugName);
    if (target->magnifier_) target->drawn_ = MakeColour(kind, width, height, false);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                           cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D, target->DrawnTexture(), 0);
    glBindTexture(kind, static_cast<GLuint>(previousTexture));
    // Depth has the size drawn at, not the enlarged one. One buffer serves all six faces because a
    // single face is attached at a time.
    glGenRenderbuffers(1, &target->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    // active_ is still false, so the destructor frees the GL objects without running End.
    if (!complete) {
        delete target;
        return nullptr;
    }
    return target;
}

RenderTextureGL::~RenderTextureGL()
{
    // End must come before the deletions: it may still build mipmaps in colour_.
    if (active_) End();
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (colour_.name) glDeleteTextures(1, &colour_.name);
    if (drawn_) glDeleteTextures(1, &drawn_);
}

bool RenderTextureGL::Begin(bool clear, int face)
{
    const bool cube = colour_.target == GL_TEXTURE_CUBE_MAP && colour_.name;
    if (cube && (face < 0 || face > 5)) return false;
    // A second Begin without End, as when going from face to face, keeps the state saved by the
    // first; saving again would record this object's own framebuffer as the one to return to.
    if (!active_) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead_);
        glGetIntegerv(GL_VIEWPORT, savedViewport_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (cube)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face,
                               DrawnTexture(), 0);
    // Face 3 sets bit 3 (value 8); drawing it again before Texture is called changes nothing.
    if (magnifier_) unmagnified_ |= 1u << face;
    glViewport(0, 0, drawnWidth_, drawnHeight_);
    if (clear) {
        // glClear leaves depth untouched while depth writes are masked off, so the mask is opened
        // for the clear and then given back.
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(mask);
    }
    active_ = true;
    return true;
}

bool RenderTextureGL::BeginRegion(int x, int y, int width, int height)
{
    // Begin stands last in the condition, so a refused region changes no state. In a texture 256
    // wide, x 200 with width 100 ends at 300 and is refused.
    if (colour_.target != GL_TEXTURE_2D || !colour_.name || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        x + width > drawnWidth_ || y + height > drawnHeight_ || !Begin(false, 0))
        return false;
    // Saved for the first region only, so that later regions before End do not overwrite the
    // caller's scissor.
    if (!region_) {
        savedScissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, savedScissorBox_);
    }
    glViewport(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    region_ = true;
    return true;
}

void RenderTextureGL::End()
{
    if (!active_) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead_));
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    if (region_) {
        glScissor(savedScissorBox_[0], savedScissorBox_[1], savedScissorBox_[2], savedScissorBox_[3]);
        if (!savedScissor_) glDisable(GL_SCISSOR_TEST);
        region_ = false;
    }
    active_ = false;
    // With a magnifier colour_ is not up to date yet, so its mipmaps wait for Texture.
    if (!magnifier_) GenerateMipmaps();
}

void RenderTextureGL::GenerateMipmaps()
{
    if (!mipmaps_ || !colour_.name) return;
    GLint previous = 0;
    glGetIntegerv(colour_.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D,
                  &previous);
    glBindTexture(colour_.target, colour_.name);
    glGenerateMipmap(colour_.target);
    glBindTexture(colour_.target, static_cast<GLuint>(previous));
}

TextureGL* RenderTextureGL::Texture()
{
    if (!colour_.name) return nullptr;
    // While drawing is still active the faces are left pending and colour_ is returned as last
    // magnified. The mask is zeroed afterwards, so repeated calls cost nothing until another
    // Begin.
    if (magnifier_ && unmagnified_ && !active_) {
        magnifier_->Magnify(drawn_, drawnWidth_, colour_.name, unmagnified_);
        unmagnified_ = 0;
        GenerateMipmaps();
    }
    return &colour_;
}

} // namespace WelkaraGL
