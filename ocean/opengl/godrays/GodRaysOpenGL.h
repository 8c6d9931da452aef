#pragma once
// Underwater light shafts on OpenGL: a lattice of n x n columns (a top and a
// bottom vertex each, walls between neighbours and the top lattice) built
// once, which the god-ray vertex shader hangs from the waving surface along
// the refracted sun direction and the fragment shader lights by how the
// waves focus the light; drawn additively, without depth test. One program
// container per (stream, camera).
#include "opengl/base/OpenGLHeaders.h"

#include "base/ContextDataMap.h"
#include "godrays/GodRays.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Marova {

class GodRaysFXContainerGL;

class GodRaysOpenGL : public GodRays {
public:
    explicit GodRaysOpenGL(Environment* environment);
    ~GodRaysOpenGL() override;

    void SetupContext(Stream* context, Camera* camera) override;
    std::uint64_t GetShader(Stream* context, Camera* camera) override;
    bool ReloadShaders(const UserShaderList& userShaders) override;
    // Builds the lattice for the parameters' mesh dimension and effect depth.
    bool CreateBuffers(const GodRaysParameters& parameters) override;
    // One additive indexed draw; nothing while the lattice has no buffers or
    // the pair's program failed.
    bool DrawRays(const GodRaysParameters& parameters, Stream* context, Camera* camera) override;
    void ReleaseBuffers() override;

    // The pair's container, made (and built) on first use; null without a stream.
    GodRaysFXContainerGL* FindContainer(Stream* context, Camera* camera);
    std::size_t GetContainerCount() const { return containers_.GetSize(); }
    int GetIndexCount() const { return indexCount_; }
    GLuint GetVertexBuffer() const { return vertexBuffer_; }
    GLuint GetIndexBuffer() const { return indexBuffer_; }

    // The lattice of dimension n: 2 n^2 vertices (x, 0, z, w), tops first,
    // w 0 at the top and the depth at the bottom; indices of the walls along
    // both directions and of the top lattice.
    static std::vector<float> MakeLatticeVertices(int n, float depth);
    static std::vector<std::uint32_t> MakeLatticeIndices(int n);

private:
    using PairKey = std::pair<Stream*, Camera*>;

    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    int indexCount_ = 0;
    int vertexBufferSize_ = 0;
    int indexBufferSize_ = 0;
    ContextDataMap<PairKey, GodRaysFXContainerGL> containers_;
};

} // namespace Marova
