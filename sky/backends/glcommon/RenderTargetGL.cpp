/*
 * Lets costly, overlapping things be drawn at a reduced size and laid over the host's framebuffer.
 * Prepare builds the programs, textures and framebuffers once; Begin copies the host's depth,
 * reduces it into the target's depth and range textures, then leaves the target bound for the
 * caller's drawing. End marks tiles in a small texture and draws tile quads over the host's
 * framebuffer, after which CopyInto can reuse the colour and tiles until the next Begin. When
 * Begin backs out, active_ stays false and End does nothing.
 */
#include "RenderTargetGL.h"

#include "Backend.h"
#include "OwnPass.h"
#include "ShaderLibrary.h"
#include "RenderTextureGL.h"
#include "ShaderProgram.h"
#include "StateSnapshot.h"
#include "VertexLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace WelkaraGL {

namespace {

// Target texels a side of a compositing tile (RenderTargetTiles.glsl).
constexpr int kTile = 8;
// The vertices of the triangle over the whole view come first.
constexpr int kViewVertices = 3;

GLuint MakeTexture(GLint internalFormat, GLenum format, GLenum type, int width, int height, GLint filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    // The default minifying filter wants mipmaps; without this the single-level texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == GL_DEPTH_COMPONENT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    return name;
}

GLuint MakeFramebuffer(GLuint colour, GLuint depth)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? framebuffer : 0;
}

void BindTexture(int unit, GLuint name)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
}

bool IsCore()
{
    return Backend::Instance().GetProfile().IsCore();
}

// The framebuffer bound for drawing has a depth buffer.
bool HasDepth(GLint framebuffer)
{
    // The default framebuffer calls its depth buffer GL_DEPTH, framebuffer objects
    // GL_DEPTH_ATTACHMENT; the wrong name raises an error.
    const GLenum attachment = framebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    if (type == GL_NONE) return false;
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &bits);
    return bits > 0;
}

// The most pixels along one axis that a texel covers, at this many pixels
// per texel.
int Reach(double pixelsPerTexel)
{
    // A texel of fractional size may begin and end inside a pixel: at 2.3 pixels per texel, the
    // fourth spans 6.9 to 9.2 and touches pixels 6 to 9, so the answer is 3 + 1 = 4. At exactly 2
    // the edges line up and it is 2.
    const double whole = std::ceil(pixelsPerTexel);
    return static_cast<int>(whole) + (whole == pixelsPerTexel ? 0 : 1);
}

// Alpha factors that gather coverage under colour factors (see Blend).
void AlphaFactorsFor(GLenum source, GLenum destination, GLenum* alphaSource, GLenum* alphaDestination)
{
    // Source alpha must enter unscaled to gather as coverage: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75, where a GL_SRC_ALPHA factor would give 0.25 + 0.25 = 0.5. Additive drawing
    // leaves coverage alone, so it does not dim the scene behind.
    if (destination == GL_ONE_MINUS_SRC_ALPHA) {
        *alphaSource = GL_ONE;
        *alphaDestination = GL_ONE_MINUS_SRC_ALPHA;
    } else if (destination == GL_ONE) {
        *alphaSource = GL_ZERO;
        *alphaDestination = GL_ONE;
    } else {
        *alphaSource = source;
        *alphaDestination = destination;
    }
}

// One triangle over the view, then two per tile of the target, each vertex
// with its tile's texel coordinates in the tile texture.
std::vector<GLfloat> TileVertices(int width, int height, int across, int up)
{
    // Each vertex holds clip x, clip y and two tile coordinates. The triangle's long side runs
    // through the corner (1, 1), so it covers the view without an inner seam.
    std::vector<GLfloat> v = {-1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 0.0f, 0.0f, -1.0f, 3.0f, 0.0f, 0.0f};
    // The last column or row may be a partial tile, and the clamp ends it at the view's edge. With
    // a width of 100, tile 12 starts at texel 96, x = 0.92, and stops at 100, x = 1, rather than
    // at 104.
    auto x = [width](int texel) { return 2.0f * static_cast<float>(std::min(texel, width)) / width - 1.0f; };
    auto y = [height](int texel) { return 2.0f * static_cast<float>(std::min(texel, height)) / height - 1.0f; };
    for (int ty = 0; ty < up; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            // All six corners carry the centre of the tile's own texel, so interpolation cannot
            // drift into a neighbour's.
            const float u = (tx + 0.5f) / across, w = (ty + 0.5f) / up;
            const float left = x(tx * kTile), right = x((tx + 1) * kTile);
            const float bottom = y(ty * kTile), top = y((ty + 1) * kTile);
            const float corners[6][2] = {{left, bottom}, {right, bottom}, {right, top},
                                         {left, bottom}, {right, top},    {left, top}};
            for (const auto& c : corners) v.insert(v.end(), {c[0], c[1], u, w});
        }
    return v;
}

} // namespace

RenderTargetGL* RenderTargetGL::Create(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto* target = new RenderTargetGL;
    target->width_ = width;
    target->height_ = height;
    // Rounded up so that a partial tile counts: 100 texels give 107 / 8 = 13 tiles.
    target->tilesAcross_ = (width + kTile - 1) / kTile;
    target->tilesUp_ = (height + kTile - 1) / kTile;
    return target;
}

RenderTargetGL::~RenderTargetGL()
{
    // Ending an open run first gives the host its framebuffer back and clears the stream's
    // renderTarget, which would otherwise point at a deleted object.
    if (active_) End();
    const GLuint framebuffers[3] = {framebuffer_, rangeFramebuffer_, tilesFramebuffer_};
    glDeleteFramebuffers(3, framebuffers);
    const GLuint textures[5] = {colour_, depth_, range_, tiles_, hostDepth_};
    glDeleteTextures(5, textures);
    if (vertices_) glDeleteBuffers(1, &vertices_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    for (ShaderProgram* program : depthPrograms_) delete program;
    delete tilesProgram_;
    delete composite_;
    delete compositeEdges_;
    delete copy_;
}

// The target's objects, made in the host's context on first use; false when
// they cannot be had (tried once).
bool RenderTargetGL::Prepare(StreamContext& ctx)
{
    if (prepared_) return usable_;
    prepared_ = true;
    if (!Backend::Instance().Caps().AtLeast(3, 0)) return false;
    ShaderLibrary& library = ShaderLibrary::Instance();
    const Welkara::ShaderDefineList tile{"RENDER_TARGET_TILE=" + std::to_string(kTile)};
    const Welkara::ShaderDefineList edges{"RENDER_TARGET_EDGES"};
    const Welkara::ShaderDefineList whole{"RENDER_TARGET_WHOLE"};
    tilesProgram_ = library.LoadFromFile(ctx, "Shaders/RenderTargetTiles.cg", nullptr, nullptr, false, &tile);
    composite_ = library.LoadFromFile(ctx, "Shaders/RenderTargetComposite.cg", nullptr, nullptr, false, nullptr);
    compositeEdges_ = library.LoadFromFile(ctx, "Shaders/RenderTargetComposite.cg", nullptr, nullptr, false, &edges);
    copy_ = library.LoadFromFile(ctx, "Shaders/RenderTargetComposite.cg", nullptr, nullptr, false, &whole);
    // A missing copy_ is no failure here: only CopyInto needs it, and checks for it.
    if (!tilesProgram_ || !composite_ || !compositeEdges_) return false;

    StateSnapshot saved;
    saved.Capture(IsCore());
    glActiveTexture(GL_TEXTURE0);
    colour_ = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width_, height_, GL_LINEAR);
    depth_ = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width_, height_, GL_NEAREST);
    range_ = MakeTexture(GL_RG32F, GL_RG, GL_FLOAT, width_, height_, GL_NEAREST);
    tiles_ = MakeTexture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, tilesAcross_, tilesUp_, GL_NEAREST);
    framebuffer_ = MakeFramebuffer(colour_, depth_);
    // Shares depth_ with framebuffer_: Begin's reduction writes depth through this one, and later
    // drawing into framebuffer_ is tested against it.
    rangeFramebuffer_ = MakeFramebuffer(range_, depth_);
    tilesFramebuffer_ = MakeFramebuffer(tiles_, 0);

    const std::vector<GLfloat> vertices = TileVertices(width_, height_, tilesAcross_, tilesUp_);
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLfloat)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    // All four floats go into the position attribute: the clip position, then the tile's
    // coordinates. The vertex array keeps this setup, so later passes bind only that.
    glVertexAttribPointer(kPositionAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    saved.Restore();
    usable_ = framebuffer_ && rangeFramebuffer_ && tilesFramebuffer_;
    return usable_;
}

// The first step's program for texels covering up to reach pixels a side.
ShaderProgram* RenderTargetGL::DepthProgram(StreamContext& ctx, int reach)
{
    if (reach < 1 || reach > kMaxReach) return nullptr;
    if (!depthPrograms_[reach]) {
        const Welkara::ShaderDefineList defines{"RENDER_TARGET_REACH=" + std::to_string(reach)};
        depthPrograms_[reach] =
            ShaderLibrary::Instance().LoadFromFile(ctx, "Shaders/RenderTargetDepth.cg", nullptr, nullptr, false, &defines);
    }
    return depthPrograms_[reach];
}

bool RenderTargetGL::HostAllows() const
{
    // Begin must have filled hostDraw_ and hostViewport_ before this runs. The depth copy needs a
    // depth buffer, and glCopyTexSubImage2D cannot read from a multisampled framebuffer.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0 || !HasDepth(hostDraw_) || glIsEnabled(GL_STENCIL_TEST)) return false;
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    return mask[0] && mask[1] && mask[2] && mask[3] && hostViewport_[2] > 0 && hostViewport_[3] > 0;
}

bool RenderTargetGL::SizeDepthCopy(int width, int height)
{
    // The copy is kept between runs and made anew only when the viewport's size changes, as it
    // holds one texel per viewport pixel.
    if (hostDepth_ && hostDepthWidth_ == width && hostDepthHeight_ == height) return true;
    if (hostDepth_) glDeleteTextures(1, &hostDepth_);
    hostDepth_ = MakeTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, width, height, GL_NEAREST);
    hostDepthWidth_ = width;
    hostDepthHeight_ = height;
    return hostDepth_ != 0;
}

void RenderTargetGL::Begin(StreamContext* ctx)
{
    if (active_ || !ctx || !Prepare(*ctx)) return;
    // Cleared before the later checks that can back out, so that after a refused run CopyInto
    // returns false rather than laying down the run before it.
    composited_ = false;
    drawnDepth_ = -1.0f;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &hostRead_);
    glGetIntegerv(GL_VIEWPORT, hostViewport_);
    if (!HostAllows()) return;
    const int viewWidth = hostViewport_[2], viewHeight = hostViewport_[3];
    const double across = static_cast<double>(viewWidth) / width_, up = static_cast<double>(viewHeight) / height_;
    // One program serves both axes, so the larger reach counts: a 1920 by 1080 view over an 800 by
    // 450 target has 2.4 pixels per texel each way, a reach of 4.
    ShaderProgram* depthProgram = DepthProgram(*ctx, std::max(Reach(across), Reach(up)));
    if (!depthProgram) return;

    // The snapshot gives back all but the scissor test and the blend factors.
    StateSnapshot saved;
    saved.Capture(IsCore());
    // Held in an optional so that it can be undone before saved.Restore(), the reverse of the
    // order in which the two were taken.
    std::optional<OwnPass> own(std::in_place);
    hostScissor_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_BLEND_SRC_RGB, &savedBlend_[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &savedBlend_[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &savedBlend_[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &savedBlend_[3]);

    // The framebuffer's depth, as the scene left it.
    glActiveTexture(GL_TEXTURE0);
    if (!SizeDepthCopy(viewWidth, viewHeight)) {
        own.reset();
        saved.Restore();
        return;
    }
    // The copy takes its pixels from the read framebuffer, which may differ from the one the host
    // draws into.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostDraw_));
    glBindTexture(GL_TEXTURE_2D, hostDepth_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, hostViewport_[0], hostViewport_[1], viewWidth, viewHeight);

    // The target: no colour, each texel's nearest depth and its range.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    // glClear keeps to the scissor box but not to the viewport, so a host's scissor would leave
    // the last run's colour outside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, rangeFramebuffer_);
    reversed_ = ctx->reverseZ;
    const float footprint[4] = {static_cast<float>(across), static_cast<float>(up), static_cast<float>(viewWidth),
                                static_cast<float>(viewHeight)};
    const float reversed[4] = {reversed_ ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
    glUseProgram(depthProgram->Program());
    depthProgram->SetVector4("wk_footprint", footprint);
    depthProgram->SetVector4("wk_reversed", reversed);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Depth is written only while the test is enabled; GL_ALWAYS lets the new depth replace
    // whatever the last run left, so depth_ needs no clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, kViewVertices);

    // Everything as it was, drawing into the target.
    own.reset();
    saved.Restore();
    // Must follow Restore, which puts the host's framebuffer and viewport back.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    active_ = true;
    stream_ = ctx;
    ctx->renderTarget = this;
    Blend(static_cast<GLenum>(savedBlend_[0]), static_cast<GLenum>(savedBlend_[1]));
    // Blend has just marked the host's factors as asked for; clearing the mark lets End tell them
    // from factors set during the run.
    blendAsked_ = false;
}

void RenderTargetGL::DrawnAtDepth(float ndcDepth)
{
    if (!active_) return;
    GLfloat range[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    // Maps -1..1 onto the depth range: with 0 to 1, an ndcDepth of 0.5 gives 1.5 * 0.5 = 0.75.
    // Clamping keeps the result apart from the negative value that means no single depth.
    const float window = range[0] + (range[1] - range[0]) * (std::clamp(ndcDepth, -1.0f, 1.0f) + 1.0f) * 0.5f;
    drawnDepth_ = std::clamp(window, 0.0f, 1.0f);
}

void RenderTargetGL::Blend(GLenum source, GLenum destination)
{
    GLenum alphaSource = source, alphaDestination = destination;
    AlphaFactorsFor(source, destination, &alphaSource, &alphaDestination);
    glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
    blendAsked_ = true;
    askedSource_ = source;
    askedDestination_ = destination;
}

void RenderTargetGL::End()
{
    if (!active_) return;
    active_ = false;
    if (stream_) stream_->renderTarget = nullptr;
    stream_ = nullptr;
    // The blending drawing last asked for, without the target's coverage.
    if (blendAsked_)
        glBlendFunc(askedSource_, askedDestination_);
    else
        glBlendFuncSeparate(static_cast<GLenum>(savedBlend_[0]), static_cast<GLenum>(savedBlend_[1]),
                            static_cast<GLenum>(savedBlend_[2]), static_cast<GLenum>(savedBlend_[3]));

    StateSnapshot saved;
    saved.Capture(IsCore());
    std::optional<OwnPass> own(std::in_place);
    // Which tiles hold anything, and which an edge.
    glBindFramebuffer(GL_FRAMEBUFFER, tilesFramebuffer_);
    glViewport(0, 0, tilesAcross_, tilesUp_);
    BindTexture(0, colour_);
    BindTexture(1, range_);
    BindTexture(2, hostDepth_);
    BindTexture(3, tiles_);
    const float size[4] = {static_cast<float>(width_), static_cast<float>(height_), 0.0f, 0.0f};
    // Turned into nearness, where larger is closer: a window depth of 0.75 becomes 0.25, or stays
    // 0.75 when depth is reversed. -1 passes on that no single depth was given.
    const float drawn[4] = {drawnDepth_ < 0.0f ? -1.0f : (reversed_ ? drawnDepth_ : 1.0f - drawnDepth_), 0.0f, 0.0f,
                            0.0f};
    glUseProgram(tilesProgram_->Program());
    tilesProgram_->SetVector4("wk_target", size);
    tilesProgram_->SetVector4("wk_drawn", drawn);
    // The new tile values must replace the last run's outright, since tiles_ is not cleared first.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, kViewVertices);

    // Over the framebuffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(hostDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostRead_));
    glViewport(hostViewport_[0], hostViewport_[1], hostViewport_[2], hostViewport_[3]);
    // The host's scissor box bounds the composite as it would have bounded direct drawing.
    if (hostScissor_) glEnable(GL_SCISSOR_TEST);
    const float view[4] = {static_cast<float>(hostViewport_[0]), static_cast<float>(hostViewport_[1]),
                           1.0f / hostViewport_[2], 1.0f / hostViewport_[3]};
    const float target[4] = {static_cast<float>(width_) / hostViewport_[2],
                             static_cast<float>(height_) / hostViewport_[3], static_cast<float>(width_),
                             static_cast<float>(height_)};
    const float reversed[4] = {reversed_ ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
    glEnable(GL_BLEND);
    // The colour is already multiplied by its coverage, so it is added whole: 0.3 at coverage 0.5
    // over 0.8 gives 0.3 + 0.8 * 0.5 = 0.7.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Both calls submit every tile, so the two programs must keep separate sets; a tile kept by
    // both would be blended twice.
    DrawTiles(composite_, view, target, reversed);
    DrawTiles(compositeEdges_, view, target, reversed);
    composited_ = true;
    own.reset();
    saved.Restore();
    // The snapshot was taken with the target still bound, so Restore brings back the target's
    // framebuffer and viewport, and the host's have to be set after it.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(hostDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostRead_));
    glViewport(hostViewport_[0], hostViewport_[1], hostViewport_[2], hostViewport_[3]);
    if (hostScissor_) glEnable(GL_SCISSOR_TEST);
}

bool RenderTargetGL::CopyInto(RenderTextureGL& texture)
{
    if (active_ || !composited_ || !copy_) return false;
    StateSnapshot saved;
    saved.Capture(IsCore());
    std::optional<OwnPass> own(std::in_place);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (!texture.Begin(false, 0)) {
        own.reset();
        saved.Restore();
        return false;
    }
    // Read after texture.Begin, so the scales below follow the viewport in force for the texture.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glDisable(GL_SCISSOR_TEST);
    BindTexture(0, colour_);
    BindTexture(3, tiles_);
    // The texture's pixels map onto the target as the view's did.
    const float view[4] = {0.0f, 0.0f, 1.0f / viewport[2], 1.0f / viewport[3]};
    const float target[4] = {static_cast<float>(width_) / viewport[2], static_cast<float>(height_) / viewport[3],
                             static_cast<float>(width_), static_cast<float>(height_)};
    const float reversed[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vertexArray_);
    DrawTiles(copy_, view, target, reversed);
    texture.End();
    own.reset();
    saved.Restore();
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return true;
}

// Draws with the framebuffer, blending, textures and vertex array the caller has bound. Six
// vertices per tile follow the view triangle: a 100 by 60 target has 13 * 8 = 104 tiles, so 624
// vertices from index 3.
void RenderTargetGL::DrawTiles(ShaderProgram* program, const float* view, const float* target, const float* reversed)
{
    glUseProgram(program->Program());
    program->SetVector4("wk_view", view);
    program->SetVector4("wk_target", target);
    program->SetVector4("wk_reversed", reversed);
    glDrawArrays(GL_TRIANGLES, kViewVertices, 6 * tilesAcross_ * tilesUp_);
}

} // namespace WelkaraGL
