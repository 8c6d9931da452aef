#pragma once
// One decal on OpenGL: its box (eight corners, twelve triangles) drawn with
// the decal program, whose fragments project the decal's texture onto the
// water surface seen through the box.
#include <Marova/Decal.h>

#include "opengl/base/OpenGLHeaders.h"

#include <cstdint>

namespace Marova {

class DecalOpenGL : public Decal {
public:
    // positionAttribute: the decal program's "position" location (-1 on the
    // legacy type, which feeds the box through the fixed-function vertex array).
    DecalOpenGL(Environment* environment, std::uint64_t texture, double size, bool bindless, int positionAttribute);
    // Deletes the box buffers.
    ~DecalOpenGL() override;

    // The box of the footprint volume; true once both buffers exist.
    bool CreateBuffers() override;
    // Alpha-blended (additive with the decal's additive switch), depth-tested
    // without depth writes; back faces too when the camera is inside the box.
    bool Draw(bool cameraInside, Stream* context) override;
    void Bind(Stream* context) override;
    void Unbind(Stream* context) override;

    GLuint GetVertexBuffer() const { return vertexBuffer_; }
    GLuint GetIndexBuffer() const { return indexBuffer_; }

    // The box's triangles over GetCorners' corner order, outward facing.
    static const std::uint32_t kBoxIndices[36];

private:
    bool UsesVertexArrays() const;

    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    bool bindless_;
    int positionAttribute_;
};

} // namespace Marova
