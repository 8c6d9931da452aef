/*
 * Declares the profile whose Apply methods write to OpenGL at once, so little is left to do at
 * draw time. The one thing it stores itself is a stack of matrices, filled by PushExtra and
 * emptied by PopExtra, which must therefore be called in pairs.
 */
#pragma once
// Type 0: a compatibility-profile context. Fixed-function state lives in
// OpenGL, so the library's matrices, fog, colour and texture switches go
// straight to it, and the attribute stacks save what the back-end changes.
#include "../glcommon/Profile.h"

#include <vector>

namespace WelkaraGL {

class CompatibilityProfile : public Profile {
public:
    int RendererType() const override { return 0; }
    bool Accepts(const Capabilities& caps) const override;
    bool IsCore() const override { return false; }
    std::string ShaderPrelude(bool fragment) const override;

    void ApplyMatrices(const StreamContext& ctx) override;
    void ApplyFog(const StreamContext& ctx) override;
    void ApplyLighting(const StreamContext& ctx) override;
    void ApplyTextureEnables(const StreamContext& ctx) override;
    void ApplyColor(const StreamContext& ctx) override;
    void TextureUnitChanged(StreamContext& ctx, int unit, GLenum target, bool enabled) override;
    void ReadModelview(const StreamContext& ctx, double* rowMajor) const override;
    void ReadProjection(const StreamContext& ctx, double* rowMajor) const override;

    void PushExtra(StreamContext& ctx) override;
    void PopExtra(StreamContext& ctx) override;

    void EnableVertexLayout(bool shaderLayout) override;
    void BeginDraw(StreamContext& ctx, bool shaderLayout) override;
    // Nothing to undo: BeginDraw sets at most the current colour.
    void EndDraw(StreamContext&) override {}

    bool HasQuads() const override { return true; }
    bool DrawQuads(int vertexCount, int startVertex) override;
    void EnablePointSprites(bool enable) override;
    bool HasWideLines() const override { return true; }

    ChannelFormat LuminanceAlphaBytes() const override;
    ChannelFormat LuminanceBytes() const override;
    ChannelFormat LuminanceFloats() const override;

    // This profile creates no OpenGL objects for a stream.
    void ReleaseStreamObjects(StreamContext&) override {}

private:
    // Columns first, as glGetDoublev returns them, unlike the rows-first matrices in the stream
    // record.
    struct Matrices {
        GLdouble modelview[16], projection[16], texture[16];
    };
    // One stack for the whole profile: PushExtra and PopExtra ignore their stream, so pairs from
    // different streams have to nest.
    std::vector<Matrices> matrixStack_;
};

} // namespace WelkaraGL
