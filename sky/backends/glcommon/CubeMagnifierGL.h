#pragma once
// A cube render texture's faces shown at twice the size they are drawn at.
// A host that magnifies a cube further (an environment map mirrored in calm
// water, seen through a narrow lens, spreads one texel over several pixels)
// sees each texel as a flat facet under bilinear filtering, and the facets'
// edges as blocks. The shown faces hold the drawn faces' cubic B-spline
// instead, which is smooth, so bilinear filtering of twice as many texels
// draws no facets. One pass per shown face; near its edges the spline reads
// the neighbouring faces through seamless cube filtering.
#include "GL.h"
#include "StreamContext.h"

namespace WelkaraGL {

class ShaderProgram;

class CubeMagnifierGL {
public:
    // Faces drawn larger than this are shown as drawn: their texels are fine
    // enough, and twice their size would cost four times the memory.
    static constexpr int kLargestMagnified = 512;

    // Null when the context cannot run the pass (before OpenGL 3.0, without
    // seamless cube filtering, or without its program).
    static CubeMagnifierGL* Create(StreamContext& ctx);
    ~CubeMagnifierGL();
    CubeMagnifierGL(const CubeMagnifierGL&) = delete;
    CubeMagnifierGL& operator=(const CubeMagnifierGL&) = delete;

    // Fills the faces of shown (twice drawnSize a side) named by the bits of
    // faces (bit f for face f) from the drawn cube, leaving the OpenGL state
    // as it found it.
    void Magnify(GLuint drawn, int drawnSize, GLuint shown, unsigned faces);

private:
    CubeMagnifierGL() = default;

    ShaderProgram* program_ = nullptr;
    GLuint framebuffer_ = 0;
    // One triangle over the whole face.
    GLuint vertexArray_ = 0, vertices_ = 0;
};

} // namespace WelkaraGL
