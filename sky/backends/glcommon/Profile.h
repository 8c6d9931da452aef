#pragma once
// What differs between the compatibility-profile back-end (type 0) and the
// OpenGL 3.2 core-profile back-end (type 5). Each module supplies one.
#include "Capabilities.h"
#include "StreamContext.h"

#include <string>

namespace WelkaraGL {

// A pixel format for one- and two-channel textures (luminance formats exist
// only in the compatibility profile; the core profile swizzles R and RG).
struct ChannelFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
    bool swizzle;        // apply the swizzle below after upload
    GLint swizzleMask[4];
};

class Profile {
public:
    virtual ~Profile() = default;

    virtual int RendererType() const = 0;
    // Whether the current context can serve this back-end.
    virtual bool Accepts(const Capabilities& caps) const = 0;
    virtual bool IsCore() const = 0;

    // The head of a shader source for one stage: the version line, the stage
    // macro (WK_VERTEX or WK_FRAGMENT) and the dialect macros.
    virtual std::string ShaderPrelude(bool fragment) const = 0;

    // Fixed-function values changed in the stream record; push them to OpenGL
    // where it keeps them.
    virtual void ApplyMatrices(const StreamContext& ctx) = 0;
    virtual void ApplyFog(const StreamContext& ctx) = 0;
    virtual void ApplyLighting(const StreamContext& ctx) = 0;
    virtual void ApplyTextureEnables(const StreamContext& ctx) = 0;
    virtual void ApplyColor(const StreamContext& ctx) = 0;
    // A texture was bound to (or taken from) a unit.
    virtual void TextureUnitChanged(StreamContext& ctx, int unit, GLenum target, bool enabled) = 0;
    // The modelview and projection OpenGL holds now (row-major).
    virtual void ReadModelview(const StreamContext& ctx, double* rowMajor) const = 0;
    virtual void ReadProjection(const StreamContext& ctx, double* rowMajor) const = 0;

    // Around the common state stack.
    virtual void PushExtra(StreamContext& ctx) = 0;
    virtual void PopExtra(StreamContext& ctx) = 0;

    // Vertex arrays for the library's vertex (array buffer bound, vertex array
    // of the stream bound). shaderLayout: a shader of ours will draw.
    virtual void EnableVertexLayout(bool shaderLayout) = 0;

    // Around every draw: the core profile binds its fixed-function stand-in
    // when no program is bound.
    virtual void BeginDraw(StreamContext& ctx, bool shaderLayout) = 0;
    virtual void EndDraw(StreamContext& ctx) = 0;

    virtual bool HasQuads() const = 0;
    virtual bool DrawQuads(int vertexCount, int startVertex) = 0;
    // Points drawn as textured squares sized by the shader.
    virtual void EnablePointSprites(bool enable) = 0;
    // Whether lines wider than one pixel can be drawn.
    virtual bool HasWideLines() const = 0;

    virtual ChannelFormat LuminanceAlphaBytes() const = 0;
    virtual ChannelFormat LuminanceBytes() const = 0;
    virtual ChannelFormat LuminanceFloats() const = 0;

    // The stream's objects that the profile made.
    virtual void ReleaseStreamObjects(StreamContext& ctx) = 0;
};

} // namespace WelkaraGL
