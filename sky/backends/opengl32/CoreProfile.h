#pragma once
// Type 5: an OpenGL 3.2 core-profile context. There is no fixed-function
// state, no quads and no luminance formats: the library's fixed-function
// values stay in the stream record and a small program of the back-end draws
// with them whenever no program is bound; one- and two-channel textures are
// R and RG with a swizzle, so shaders read them as luminance.
#include "../glcommon/Profile.h"

namespace WelkaraGL {

class CoreProfile : public Profile {
public:
    int RendererType() const override { return 5; }
    bool Accepts(const Capabilities& caps) const override { return caps.AtLeast(3, 2); }
    bool IsCore() const override { return true; }
    std::string ShaderPrelude(bool fragment) const override;

    // Kept in the stream record; applied at draw time.
    void ApplyMatrices(const StreamContext&) override {}
    void ApplyFog(const StreamContext&) override {}
    void ApplyLighting(const StreamContext&) override {}
    void ApplyTextureEnables(const StreamContext&) override {}
    void ApplyColor(const StreamContext&) override {}
    void TextureUnitChanged(StreamContext& ctx, int unit, GLenum target, bool enabled) override;
    void ReadModelview(const StreamContext& ctx, double* rowMajor) const override;
    void ReadProjection(const StreamContext& ctx, double* rowMajor) const override;

    // The common snapshot holds all the OpenGL state a core context has.
    void PushExtra(StreamContext&) override {}
    void PopExtra(StreamContext&) override {}

    void EnableVertexLayout(bool) override {}
    void BeginDraw(StreamContext& ctx, bool shaderLayout) override;
    void EndDraw(StreamContext& ctx) override;

    bool HasQuads() const override { return false; }
    // Each quad as a four-vertex triangle fan, in one multi-draw.
    bool DrawQuads(int vertexCount, int startVertex) override;
    // Points are always sprites here; the shader may size them.
    void EnablePointSprites(bool enable) override;
    bool HasWideLines() const override { return false; }

    ChannelFormat LuminanceAlphaBytes() const override;
    ChannelFormat LuminanceBytes() const override;
    ChannelFormat LuminanceFloats() const override;

    void ReleaseStreamObjects(StreamContext& ctx) override;
};

} // namespace WelkaraGL
