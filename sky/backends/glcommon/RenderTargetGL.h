#pragma once
// The module's render target: a drawing surface smaller than the view, laid
// over the framebuffer that is bound when drawing into it starts and
// composited back into that framebuffer when drawing ends. The library draws
// soft, overlapping things into it (cloud puffs, ray-marched cloud), whose
// cost is their fill.
//
// Starting copies the framebuffer's depth and keeps, for each texel of the
// target, the nearest depth of the pixels it covers, so that what is drawn
// into the target is hidden as the scene hides it. The target's colour is
// premultiplied: colour and coverage, cleared to none. Ending blends it over
// the framebuffer in tiles: tiles where nothing was drawn are left out;
// tiles that see one surface are filtered bilinearly; in tiles with an edge
// of the scene each pixel takes the target texels around it whose depth is
// close to its own, so that edges against the scene (terrain, sea, the sky
// beyond a ridge) stay those of the full resolution.
//
// Once ended, the target can also be laid over a render texture stretched
// over it, without regard to depth: others that want what was drawn into it
// (the clouds, as the crepuscular rays' occluders) take it so rather than
// drawing it again.
//
// Where the framebuffer does not allow it (multisampled, without depth,
// under a stencil test or a partial colour mask) or the programs do not
// build, starting does nothing and drawing goes on into the framebuffer as
// before. Starting and ending leave the OpenGL state as they found it, but
// for the framebuffer and viewport between them.
#include "GL.h"
#include "StreamContext.h"

namespace WelkaraGL {

class RenderTextureGL;
class ShaderProgram;

class RenderTargetGL {
public:
    // The target's own size; null for an empty size.
    static RenderTargetGL* Create(int width, int height);
    ~RenderTargetGL();
    RenderTargetGL(const RenderTargetGL&) = delete;
    RenderTargetGL& operator=(const RenderTargetGL&) = delete;

    // Starts drawing into the target over the bound framebuffer's viewport,
    // for the stream whose pass is running.
    void Begin(StreamContext* ctx);
    // Composites the target into the framebuffer that was bound at Begin and
    // gives it and its viewport back.
    void End();
    // Blends what the last run drew (one, one minus source alpha) over the
    // whole of the texture; false when no run was composited since it began
    // (the host's framebuffer did not allow one) or the texture cannot be
    // drawn into.
    bool CopyInto(RenderTextureGL& texture);

    // What this run draws lies at one depth, in normalised device
    // coordinates (the crepuscular rays' quad): its edges need keeping only
    // in tiles whose pixels lie both before and behind it. Begin forgets it.
    void DrawnAtDepth(float ndcDepth);

    // Blending while drawing into the target: the colour factors as asked;
    // coverage gathers in alpha as the colour factors cover what lies behind
    // (one minus source alpha: covered by source alpha; one: not covered).
    void Blend(GLenum source, GLenum destination);

private:
    // Most framebuffer pixels a texel covers along either axis.
    static constexpr int kMaxReach = 5;

    RenderTargetGL() = default;
    bool Prepare(StreamContext& ctx);
    ShaderProgram* DepthProgram(StreamContext& ctx, int reach);
    bool HostAllows() const;
    bool SizeDepthCopy(int width, int height);
    void DrawTiles(ShaderProgram* program, const float* view, const float* target, const float* reversed);

    int width_ = 0, height_ = 0;
    int tilesAcross_ = 0, tilesUp_ = 0;
    bool prepared_ = false, usable_ = false, active_ = false;
    bool composited_ = false;  // the last run was composited: the colour and tiles hold it
    bool reversed_ = false;  // depth reversed: the nearest is the largest
    float drawnDepth_ = -1.0f;  // the run's one window depth, or below 0 for any
    StreamContext* stream_ = nullptr;

    // The target's colour and depth, drawn into, and each texel's nearest and
    // farthest nearness, drawn with the depth; one texel per tile.
    GLuint colour_ = 0, depth_ = 0, range_ = 0, tiles_ = 0;
    GLuint framebuffer_ = 0, rangeFramebuffer_ = 0, tilesFramebuffer_ = 0;
    GLuint hostDepth_ = 0;  // the copy of the framebuffer's depth
    int hostDepthWidth_ = 0, hostDepthHeight_ = 0;
    // One triangle over the whole view, then two per tile.
    GLuint vertexArray_ = 0, vertices_ = 0;
    ShaderProgram* depthPrograms_[kMaxReach + 1] = {};
    ShaderProgram* tilesProgram_ = nullptr;
    ShaderProgram* composite_ = nullptr;       // tiles on one surface
    ShaderProgram* compositeEdges_ = nullptr;  // tiles with an edge
    ShaderProgram* copy_ = nullptr;            // every drawn tile, for CopyInto

    // What Begin found and End gives back.
    GLint hostDraw_ = 0, hostRead_ = 0;
    GLint hostViewport_[4] = {};
    GLboolean hostScissor_ = GL_FALSE;
    GLint savedBlend_[4] = {};
    bool blendAsked_ = false;
    GLenum askedSource_ = GL_ONE, askedDestination_ = GL_ZERO;
};

} // namespace WelkaraGL
