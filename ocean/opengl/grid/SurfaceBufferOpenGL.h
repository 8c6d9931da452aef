#pragma once
// The sea's surface buffer for one (stream, camera): what the grid's vertices
// hand on to its pixels, written per pixel into textures the size of the view
// so that the sea can be shaded once per pixel afterwards. A rasterizer on the
// host shades in blocks of 4 x 4 pixels, each triangle touching a block runs
// the whole block, and the grid's cells are two pixels across: drawn in one
// pass, the sea's lighting ran a dozen times or more for every pixel.
#include "grid/SeaOnScreen.h"
#include "opengl/base/OpenGLUtils.h"

#include <cstdint>

namespace Marova {

class Stream;
struct GLCapabilities;

// The textures the shading pass samples, each on a unit of its own above the
// grid's (GridSamplerUnitsOpenGL.h).
enum SurfaceSampler {
    kSurfacePositionSampler, kSurfaceTexCoordSampler, kSurfaceWavesSampler, kSurfaceTexCoordRatesSampler,
    kSurfaceWashSampler, kSurfaceDepthSampler,
    kSurfaceSamplerCount
};

inline constexpr SamplerUnit kSurfaceSamplerUnits[kSurfaceSamplerCount] = {
    {"marv_surfacePosition", GL_TEXTURE13}, {"marv_surfaceTexCoord", GL_TEXTURE14},
    {"marv_surfaceWaves", GL_TEXTURE15},    {"marv_surfaceTexCoordRates", GL_TEXTURE16},
    {"marv_surfaceWash", GL_TEXTURE17},     {"marv_surfaceDepth", GL_TEXTURE18},
};

class SurfaceBufferGL {
public:
    // Colour targets: position and clip w (0 where no sea), texture
    // coordinates and wake slope, waves, the texture coordinates' rates
    // across the screen, and wash.
    static constexpr int kTargetCount = 5;
    static_assert(kSurfaceDepthSampler == kTargetCount, "the targets' samplers come first, in the targets' order");

    SurfaceBufferGL(Stream* stream, bool labels);
    ~SurfaceBufferGL();

    // Whether the context has the units the shading pass samples.
    static bool HasUnits(const GLCapabilities& capabilities);
    // Gives the shading program's samplers their units.
    static void AssignSamplerUnits(GLuint program);

    SurfaceBufferGL(const SurfaceBufferGL&) = delete;
    SurfaceBufferGL& operator=(const SurfaceBufferGL&) = delete;

    // Whether the sea is worth shading through the buffer this frame: a view
    // that shows little sea pays more for the pass over the whole view than
    // the grid's pixels save. Judged from the sea pixels the grid drew in an
    // earlier frame (BeginSeaPixelCount), once their count has arrived;
    // until then from the share of the view the caller expects the sea to
    // fill (HasSeaPixelCount). The buffer's textures go when it is not.
    bool IsWorthwhile(double expectedShare);
    bool HasSeaPixelCount() const { return counted_; }
    // Counts the pixels the grid's draws between the two calls leave on screen.
    void BeginSeaPixelCount();
    void EndSeaPixelCount();

    // Redirects drawing into the buffer, sized to the view, with the host's
    // depth copied in (the sea the scene hides costs nothing there; the
    // shading pass tests its depth against the scene's all the same) and the
    // coverage cleared; targets is how many colour targets the grid writes.
    // False, with nothing changed, when the host's framebuffer cannot be
    // copied: multisampled, or of a depth format the copy cannot take.
    bool Begin(int targets);
    // Back to the host's draw framebuffer and viewport.
    void End();

    // A colour target's texture (0 before the buffer is first made).
    GLuint GetTarget(int target) const { return target >= 0 && target < kTargetCount ? targets_[target] : 0; }
    // Binds the targets and the depth on their units for the shading pass.
    void BindTextures() const;
    void UnbindTextures() const;
    // Draws the part of the view in the rectangle (normalised device
    // coordinates) from a buffer of its own, its corners in clip space
    // through the grid's vertex attribute (location; the fixed vertex array
    // when legacy).
    void DrawView(int location, bool legacy, const ScreenRect& part);
    // The view's origin in pixels and one over its size, for the shading
    // pass to find its texel and its screen position.
    void GetViewRect(float rect[4]) const;

private:
    bool MatchHostDepth(GLint hostFramebuffer);
    bool Allocate(int width, int height);
    void Release();

    Stream* stream_;
    bool labels_;
    GLuint framebuffer_ = 0;
    GLuint targets_[kTargetCount] = {};
    GLuint depth_ = 0;
    GLuint quad_ = 0;
    ScreenRect quadRect_;  // the rectangle quad_ holds, once made
    GLenum depthFormat_ = 0;   // the internal format the host's depth has
    GLenum depthAttachment_ = GL_DEPTH_ATTACHMENT;
    bool hostHasDepth_ = true;
    int width_ = 0;
    int height_ = 0;
    GLint savedDrawFramebuffer_ = 0;
    GLint savedReadFramebuffer_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
    GLuint seaPixelQuery_ = 0;
    bool counting_ = false;
    bool countPending_ = false;
    bool counted_ = false;
    bool worthwhile_ = false;
};

} // namespace Marova
