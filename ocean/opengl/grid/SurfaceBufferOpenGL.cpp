/*
 * Holds the textures the sea's surface values are drawn into, so that shading can run once per
 * pixel of the view afterwards. Begin saves the host's framebuffers and viewport, matches its
 * depth format, allocates if the size or format changed, copies its depth in and redirects
 * drawing; End puts the draw framebuffer and viewport back. BindTextures then offers the results
 * to a program whose samplers AssignSamplerUnits has set, and DrawView draws the rectangle that
 * runs it. IsWorthwhile decides from an occlusion query, bracketed by BeginSeaPixelCount and
 * EndSeaPixelCount, whether this detour pays, and frees the textures when it does not.
 */
#include "SurfaceBufferOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"

#include <Marova/Stream.h>

namespace Marova {

namespace {

// Positions and texture coordinates run to tens of kilometres: full floats.
// The waves (foam, heights, depths to a kilometre), the rates (for the
// textures' detail levels) and the wash keep well inside a level in half
// floats.
constexpr GLenum kTargetFormats[SurfaceBufferGL::kTargetCount] = {GL_RGBA32F, GL_RGBA32F, GL_RGBA16F, GL_RGBA16F,
                                                                   GL_RGBA16F};
// Indexed like kTargetFormats, by colour attachment number, so a target that moves must move in
// both tables.
constexpr const char* kTargetLabels[SurfaceBufferGL::kTargetCount] = {
    "ProjectedGridOpenGL::Surface Position", "ProjectedGridOpenGL::Surface Texture Coordinates",
    "ProjectedGridOpenGL::Surface Waves", "ProjectedGridOpenGL::Surface Texture Coordinate Rates",
    "ProjectedGridOpenGL::Surface Wash"};

// The texture format a depth buffer of these bits copies into: a copy takes
// only the same number of bits of the same kind. 0 when there is none.
GLenum DepthFormatFor(GLint bits, GLint stencilBits, GLint componentType)
{
    // A float depth buffer has a match only at 32 bits; with 8 stencil bits beside it the packed
    // GL_DEPTH32F_STENCIL8 is needed, since the depth copy in Begin requires equal formats on both
    // sides.
    if (componentType == GL_FLOAT) return bits == 32 ? (stencilBits ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F) : 0;
    switch (bits) {
    case 16: return GL_DEPTH_COMPONENT16;
    case 24: return stencilBits ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    case 32: return GL_DEPTH_COMPONENT32;
    // Zero makes MatchHostDepth, and with it Begin, return false before anything is allocated.
    default: return 0;
    }
}

} // namespace

bool SurfaceBufferGL::HasUnits(const GLCapabilities& capabilities)
{
    // Units count from zero, so the limit must exceed the depth sampler's index: were that index
    // 20, at least 21 units would be needed. Only this one is tested, so the other surface
    // samplers must stay on lower units.
    return capabilities.maxTextureImageUnits > static_cast<int>(kSurfaceSamplerUnits[kSurfaceDepthSampler].unit - GL_TEXTURE0);
}

void SurfaceBufferGL::AssignSamplerUnits(GLuint program)
{
    const GLEntryPoints& gl = GLFunctions();
    if (!program || !gl.glGetUniformLocation || !gl.glUseProgram || !gl.glUniform1i) return;
    // glUniform1i writes to the program in use, so the given one is made current for the loop and
    // the previous one put back after it.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    gl.glUseProgram(program);
    for (const SamplerUnit& sampler : kSurfaceSamplerUnits) {
        const GLint location = gl.glGetUniformLocation(program, sampler.name);
        // A location of -1 means the linked program has no active sampler of that name, as when it
        // reads only some of the targets.
        if (location != -1) gl.glUniform1i(location, static_cast<GLint>(sampler.unit - GL_TEXTURE0));
    }
    gl.glUseProgram(static_cast<GLuint>(previous));
}

SurfaceBufferGL::SurfaceBufferGL(Stream* stream, bool labels) : stream_(stream), labels_(labels)
{
}

SurfaceBufferGL::~SurfaceBufferGL()
{
    // Needs the GL context current, as every delete here does. The quad and the query do not
    // depend on the view's size, so Release leaves them alone and they go only here.
    Release();
    if (quad_ && GLFunctions().glDeleteBuffers) GLFunctions().glDeleteBuffers(1, &quad_);
    if (seaPixelQuery_ && GLFunctions().glDeleteQueries) GLFunctions().glDeleteQueries(1, &seaPixelQuery_);
}

// The verdict comes from the newest finished count. Until a first count has arrived, the caller's
// expectedShare stands in for it; after that the estimate is no longer used.
bool SurfaceBufferGL::IsWorthwhile(double expectedShare)
{
    const GLEntryPoints& gl = GLFunctions();
    double share = expectedShare;
    GLuint available = 0;
    // Asking for availability first avoids waiting for the GPU: while the count is unfinished,
    // available stays 0 and the frame goes on without it.
    if (countPending_ && gl.glGetQueryObjectuiv)
        gl.glGetQueryObjectuiv(seaPixelQuery_, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available) {
        GLuint seaPixels = 0;
        gl.glGetQueryObjectuiv(seaPixelQuery_, GL_QUERY_RESULT, &seaPixels);
        // The result is taken once; clearing the flag lets BeginSeaPixelCount reuse the query
        // object.
        countPending_ = false;
        counted_ = true;
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const double pixels = static_cast<double>(viewport[2]) * viewport[3];
        share = pixels > 0.0 ? seaPixels / pixels : 0.0;
    } else if (counted_) {
        // No new count, but an earlier one was judged: its verdict holds until the next arrives.
        return worthwhile_;
    }
    // Drawn directly, a sea pixel costs about four times what it costs
    // through the buffer, which adds a pass over every pixel of the view:
    // the buffer pays once the sea fills about a quarter of the view. The
    // margin either side keeps a view near the line from switching back and
    // forth.
    if (share > 0.3) worthwhile_ = true;
    // Shares from 0.2 to 0.3 change nothing. At 1280 x 720, or 921600 pixels, 300000 sea pixels
    // give 0.33 and turn the buffer on; a later 230400 give 0.25 and leave it on; 180000 give
    // 0.195 and turn it off.
    if (share < 0.2) worthwhile_ = false;
    // The textures take some 55 MB at 1280 x 720: a view that draws the sea
    // directly does not keep them.
    if (!worthwhile_ && framebuffer_) Release();
    return worthwhile_;
}

void SurfaceBufferGL::BeginSeaPixelCount()
{
    const GLEntryPoints& gl = GLFunctions();
    // A query begun again would lose its unread result, so no new count starts until IsWorthwhile
    // has collected the last one.
    if (countPending_ || !gl.glGenQueries || !gl.glBeginQuery || !gl.glEndQuery) return;
    if (!seaPixelQuery_) gl.glGenQueries(1, &seaPixelQuery_);
    gl.glBeginQuery(GL_SAMPLES_PASSED, seaPixelQuery_);
    counting_ = true;
}

void SurfaceBufferGL::EndSeaPixelCount()
{
    // Does nothing when BeginSeaPixelCount declined to start, so the two can be called as a pair
    // without checking.
    if (!counting_) return;
    GLFunctions().glEndQuery(GL_SAMPLES_PASSED);
    counting_ = false;
    countPending_ = true;
}

// May be called repeatedly: GL ignores texture name 0, and the names are zeroed after deletion.
// The zeroed framebuffer name and size make the next Begin allocate afresh.
void SurfaceBufferGL::Release()
{
    glDeleteTextures(kTargetCount, targets_);
    for (GLuint& target : targets_) target = 0;
    if (depth_) glDeleteTextures(1, &depth_);
    depth_ = 0;
    if (framebuffer_ && GLFunctions().glDeleteFramebuffers) GLFunctions().glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    width_ = height_ = 0;
}

// Picks the depth format and attachment point that Allocate will use, so it must run before it.
// False means the host's depth cannot be copied and the buffer cannot be used for this draw.
bool SurfaceBufferGL::MatchHostDepth(GLint hostFramebuffer)
{
    const GLEntryPoints& gl = GLFunctions();
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    // The targets hold one sample per pixel, so a multisampled host framebuffer is turned down.
    if (sampleBuffers != 0) return false;

    // The window's own framebuffer names its depth GL_DEPTH, an object's by
    // its attachment.
    const GLenum attachment = hostFramebuffer == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    GLint objectType = GL_NONE;
    gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &objectType);
    // Without a host depth buffer there is nothing to copy, so any format would do; the 24-bit
    // default below stands and Begin clears it to the far plane instead.
    hostHasDepth_ = objectType != GL_NONE;
    GLenum format = GL_DEPTH_COMPONENT24;
    if (hostHasDepth_) {
        GLint bits = 0, stencilBits = 0, componentType = 0;
        gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                                 GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                                 GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &componentType);
        const GLenum stencilAttachment = hostFramebuffer == 0 ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        GLint stencilType = GL_NONE;
        gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilAttachment,
                                                 GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
        // The stencil size is asked for only where a stencil exists; otherwise it stays 0 and a
        // depth-only format is chosen.
        if (stencilType != GL_NONE)
            gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, stencilAttachment,
                                                     GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        format = DepthFormatFor(bits, stencilBits, componentType);
        if (format == 0) return false;
    }
    // Releasing here zeroes framebuffer_, which is what makes Begin reallocate even though the
    // view's size is unchanged.
    if (format != depthFormat_) Release();
    depthFormat_ = format;
    // A packed depth and stencil texture goes on the combined attachment point; Allocate also
    // reads this to choose the transfer format.
    depthAttachment_ = format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                        : GL_DEPTH_ATTACHMENT;
    return true;
}

// On success the new framebuffer stays bound for drawing. On failure the host's is bound again, so
// savedDrawFramebuffer_ must already be set.
bool SurfaceBufferGL::Allocate(int width, int height)
{
    const GLEntryPoints& gl = GLFunctions();
    Release();
    gl.glGenFramebuffers(1, &framebuffer_);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glGenTextures(kTargetCount, targets_);
    glGenTextures(1, &depth_);
    // The textures are made on a unit the grid's programs never sample.
    gl.glActiveTexture(kSurfaceSamplerUnits[kSurfacePositionSampler].unit);
    auto make = [&](GLuint texture, GLenum format, GLenum dataFormat, GLenum type) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer reserves storage without filling it: contents are undefined until
        // Begin's clear and the drawing write them.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, dataFormat, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    };
    for (int i = 0; i < kTargetCount; ++i) {
        make(targets_[i], kTargetFormats[i], GL_RGBA, GL_FLOAT);
        gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, targets_[i], 0);
        if (labels_ && gl.glObjectLabel) gl.glObjectLabel(GL_TEXTURE, targets_[i], -1, kTargetLabels[i]);
    }
    const bool stencil = depthAttachment_ == GL_DEPTH_STENCIL_ATTACHMENT;
    // No data is uploaded, yet GL still rejects a transfer type that does not suit the format, so
    // packed formats need their packed types.
    const GLenum depthType = depthFormat_ == GL_DEPTH32F_STENCIL8   ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV
                             : depthFormat_ == GL_DEPTH24_STENCIL8 ? GL_UNSIGNED_INT_24_8
                             : depthFormat_ == GL_DEPTH_COMPONENT32F ? GL_FLOAT
                                                                     : GL_UNSIGNED_INT;
    make(depth_, depthFormat_, stencil ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT, depthType);
    gl.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, depthAttachment_, GL_TEXTURE_2D, depth_, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE0);
    if (labels_ && gl.glObjectLabel) {
        gl.glObjectLabel(GL_TEXTURE, depth_, -1, "ProjectedGridOpenGL::Surface Depth");
        gl.glObjectLabel(GL_FRAMEBUFFER, framebuffer_, -1, "ProjectedGridOpenGL::Surface FBO");
    }
    if (gl.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDrawFramebuffer_));
        Release();
        return false;
    }
    // The size is recorded only once the framebuffer is complete, so after a failure the next
    // Begin tries again.
    width_ = width;
    height_ = height;
    return true;
}

// When this returns false the host's framebuffers are bound as before and the caller can draw
// directly; End belongs only after a true result.
bool SurfaceBufferGL::Begin(int targets)
{
    const GLEntryPoints& gl = GLFunctions();
    if (!gl.glGenFramebuffers || !gl.glBindFramebuffer || !gl.glFramebufferTexture2D || !gl.glBlitFramebuffer ||
        !gl.glClearBufferfv || !gl.glDrawBuffers || !gl.glGetFramebufferAttachmentParameteriv ||
        !gl.glCheckFramebufferStatus || !gl.glActiveTexture)
        return false;
    // The viewport the grid would draw into directly.
    glGetIntegerv(GL_VIEWPORT, viewport_);
    if (viewport_[2] <= 0 || viewport_[3] <= 0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDrawFramebuffer_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedReadFramebuffer_);
    // Must come before the size test, since a changed depth format shows there as a missing
    // framebuffer.
    if (!MatchHostDepth(savedDrawFramebuffer_)) return false;
    if ((width_ != viewport_[2] || height_ != viewport_[3] || !framebuffer_) && !Allocate(viewport_[2], viewport_[3]))
        return false;

    // The depth copy reads from the framebuffer the host was drawing into, which need not be the
    // one it had bound for reading.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedDrawFramebuffer_));
    stream_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    static const GLenum kBuffers[kTargetCount] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                                  GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4};
    // Clamped to between 4 and kTargetCount: asking for 2 enables four targets, and only 5 or more
    // adds the wash.
    gl.glDrawBuffers(targets < 4 ? 4 : (targets > kTargetCount ? kTargetCount : targets), kBuffers);
    if (hostHasDepth_) {
        // Moves the viewport's corner to the texture's origin: with a viewport at (100, 50) of 800
        // x 600, the depth from (100, 50) to (900, 650) lands at (0, 0) to (800, 600). The sea is
        // thus hidden behind what the host has already drawn.
        gl.glBlitFramebuffer(viewport_[0], viewport_[1], viewport_[0] + width_, viewport_[1] + height_, 0, 0, width_,
                             height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    } else {
        // The grid then draws with depth writes on.
        const GLfloat far = 1.0f;
        // Clears obey the depth mask, so writes must be on before the clear.
        stream_->DepthMask(GL_TRUE);
        gl.glClearBufferfv(GL_DEPTH, 0, &far);
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedReadFramebuffer_));
    // Only the positions need clearing: a clip w of 0 marks a pixel without
    // sea, whose other values are never read.
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The colour clear obeys the colour mask, and a masked channel would also drop the values the
    // grid writes.
    stream_->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearBufferfv(GL_COLOR, 0, none);
    stream_->Viewport(0, 0, width_, height_);
    return true;
}

void SurfaceBufferGL::End()
{
    // Relies on what Begin saved. The masks Begin set are not put back here.
    stream_->BindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<unsigned>(savedDrawFramebuffer_));
    stream_->Viewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

void SurfaceBufferGL::BindTextures() const
{
    // Target i goes to entry i of kSurfaceSamplerUnits, so that table must list the colour targets
    // first and in attachment order.
    for (int i = 0; i < kTargetCount; ++i) OpenGLUtils::BindTexture2D(targets_[i], kSurfaceSamplerUnits[i].unit, stream_);
    OpenGLUtils::BindTexture2D(depth_, kSurfaceSamplerUnits[kSurfaceDepthSampler].unit, stream_);
}

void SurfaceBufferGL::UnbindTextures() const
{
    for (const SamplerUnit& sampler : kSurfaceSamplerUnits) OpenGLUtils::BindTexture2D(0, sampler.unit, stream_);
}

void SurfaceBufferGL::DrawView(int location, bool legacy, const ScreenRect& part)
{
    const GLEntryPoints& gl = GLFunctions();
    if (!gl.glGenBuffers || !gl.glBufferData) return;
    const bool fresh = !quad_;
    if (fresh) gl.glGenBuffers(1, &quad_);
    stream_->BindBuffer(GL_ARRAY_BUFFER, quad_);
    // The corners are uploaded again only when the rectangle changes, so a steady view reuses the
    // buffer.
    if (fresh || part != quadRect_) {
        const float corners[8] = {
            static_cast<float>(part.left), static_cast<float>(part.bottom),
            static_cast<float>(part.right), static_cast<float>(part.bottom),
            static_cast<float>(part.left), static_cast<float>(part.top),
            static_cast<float>(part.right), static_cast<float>(part.top)};
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_DYNAMIC_DRAW);
        quadRect_ = part;
    }
    if (legacy) {
        // The null pointer is an offset into the bound quad buffer. This path leaves enabling the
        // vertex array to the caller.
        stream_->VertexPointer(2, GL_FLOAT, 0, nullptr);
    } else {
        if (location < 0) return;
        stream_->VertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        // The array stays enabled after the draw.
        stream_->EnableVertexAttribArray(static_cast<GLuint>(location));
    }
    // The corners run bottom left, bottom right, top left, top right, which a strip turns into two
    // triangles covering the rectangle.
    stream_->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Gives the viewport's corner and the reciprocal of its size as of the last Begin, to turn window
// positions into texture coordinates. For 800 x 600 at (100, 50), window x 500 becomes (500 - 100)
// * 0.00125 = 0.5. Without textures the scale is 0, which avoids a division by zero.
void SurfaceBufferGL::GetViewRect(float rect[4]) const
{
    rect[0] = static_cast<float>(viewport_[0]);
    rect[1] = static_cast<float>(viewport_[1]);
    rect[2] = width_ > 0 ? 1.0f / static_cast<float>(width_) : 0.0f;
    rect[3] = height_ > 0 ? 1.0f / static_cast<float>(height_) : 0.0f;
}

} // namespace Marova
