/*
 * Draws god rays on OpenGL as a lattice of additively blended triangles. The lattice is made on
 * the CPU as two n by n layers of vertices plus indices that rely on their order, and
 * CreateBuffers uploads both. DrawRays finds the container for its stream and camera, lets it set
 * the program's parameters, binds the buffers and draws. Containers are made on first request by
 * FindContainer, which SetupContext and GetShader use too. DrawRays returns false until both
 * buffers exist.
 */
#include "GodRaysOpenGL.h"

#include "opengl/base/GLCapabilities.h"
#include "opengl/base/GLEntryPoints.h"
#include "opengl/base/OpenGLUtils.h"
#include "opengl/base/StreamScope.h"
#include "GodRaysFXContainerOpenGL.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "opengl/base/EnvironmentOpenGL.h"

namespace Marova {

namespace {

void Label(GLuint buffer, const char* label)
{
    bool labels = false;
    Configuration::GetBool("enable-renderer-object-names", &labels);
    // The -1 tells GL that the label is null-terminated. The entry point is tested because not
    // every context offers object labels.
    if (labels && buffer && GLFunctions().glObjectLabel) GLFunctions().glObjectLabel(GL_BUFFER, buffer, -1, label);
}

} // namespace

GodRaysOpenGL::GodRaysOpenGL(Environment* environment) : GodRays(environment) {}

GodRaysOpenGL::~GodRaysOpenGL()
{
    // Containers point back to this object, so they are cleared while it is still whole.
    containers_.Clear();
    ReleaseBuffers();
}

// Writes the upper layer, then the lower, four floats a vertex. Vertex (layer, i, j) has index
// layer * n * n + i * n + j, which MakeLatticeIndices depends on. Both layers have y = 0; the
// fourth component tells them apart, 0 above and depth below. For n = 3 that is 18 vertices, or 72
// floats.
std::vector<float> GodRaysOpenGL::MakeLatticeVertices(int n, float depth)
{
    std::vector<float> vertices;
    if (n < 1) return vertices;
    vertices.reserve(static_cast<std::size_t>(n) * n * 8);
    // Centres the lattice on the origin with a spacing of 1: n = 3 runs from -1 to 1, n = 4 from
    // -1.5 to 1.5.
    const float start = -(n - 1) * 0.5f;
    for (int layer = 0; layer < 2; ++layer) {
        float a = start;
        for (int i = 0; i < n; ++i, a += 1.0f) {
            float b = start;
            for (int j = 0; j < n; ++j, b += 1.0f) vertices.insert(vertices.end(), {a, 0.0f, b, layer ? depth : 0.0f});
        }
    }
    return vertices;
}

std::vector<std::uint32_t> GodRaysOpenGL::MakeLatticeIndices(int n)
{
    std::vector<std::uint32_t> indices;
    // A single row has no cells. The empty result makes indexCount_ 0, and DrawRays then refuses
    // to draw.
    if (n < 2) return indices;
    const std::uint32_t nn = static_cast<std::uint32_t>(n) * n;
    const std::uint32_t un = static_cast<std::uint32_t>(n);
    // Each direction has n * (n - 1) walls and the top (n - 1) * (n - 1) cells, at six indices
    // each. For n = 3 that is 72 + 24 = 96.
    indices.reserve(static_cast<std::size_t>(12) * n * (n - 1) + static_cast<std::size_t>(6) * (n - 1) * (n - 1));
    // Walls between neighbours along the inner direction.
    for (std::uint32_t i = 0; i < un; ++i)
        for (std::uint32_t k = 0; k + 1 < un; ++k) {
            // Here o is a lower vertex and o - nn the one above it. With n = 3, i = 1 and k = 0, o
            // is 12 and the wall is 3, 12, 4 and 12, 13, 4.
            const std::uint32_t o = nn + i * un + k;
            indices.insert(indices.end(), {o - nn, o, o - nn + 1, o, o + 1, o - nn + 1});
        }
    // Walls along the outer direction.
    for (std::uint32_t m = 0; m < un; ++m)
        for (std::uint32_t o = 0; o + 1 < un; ++o) {
            // Here t is an upper vertex and t + nn the one below it. With n = 3, m = 1 and o = 0
            // the wall is 1, 4, 13 and 1, 13, 10.
            const std::uint32_t t = m + un * o;
            indices.insert(indices.end(), {t, t + un, t + un + nn, t, t + un + nn, t + nn});
        }
    // The top lattice.
    for (std::uint32_t o = 0; o + 1 < un; ++o)
        for (std::uint32_t t = 0; t + 1 < un; ++t) {
            // Only the upper layer gets faces; the lower one stays open. With n = 3, o = 0 and t =
            // 1, u is 3 and the cell is 3, 4, 6 and 4, 7, 6.
            const std::uint32_t u = o + un * t;
            indices.insert(indices.end(), {u, u + 1, u + un, u + 1, u + un + 1, u + un});
        }
    return indices;
}

bool GodRaysOpenGL::CreateBuffers(const GodRaysParameters& parameters)
{
    // Frees the buffers of an earlier call, so a changed mesh dimension or depth can be applied by
    // calling again.
    ReleaseBuffers();
    const int n = parameters.meshDimension;
    const std::vector<float> vertices = MakeLatticeVertices(n, parameters.effectDepth);
    const std::vector<std::uint32_t> indices = MakeLatticeIndices(n);
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    // The same capability makes DrawRays pass buffer addresses instead of binding names, so the
    // two tests must stay alike.
    const bool direct = environmentGL && environmentGL->GetCapabilities() &&
                        environmentGL->GetCapabilities()->bindlessVertexBuffers;
    vertexBufferSize_ = static_cast<int>(vertices.size() * sizeof(float));
    indexBufferSize_ = static_cast<int>(indices.size() * sizeof(std::uint32_t));
    indexCount_ = static_cast<int>(indices.size());
    vertexBuffer_ = OpenGLUtils::CreateBuffer(GL_ARRAY_BUFFER, vertexBufferSize_, GL_STATIC_DRAW, vertices.data(),
                                              direct);
    indexBuffer_ = OpenGLUtils::CreateBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferSize_, GL_STATIC_DRAW,
                                             indices.data(), direct);
    Label(vertexBuffer_, "GodRaysOpenGL::Vertex Buffer");
    Label(indexBuffer_, "GodRaysOpenGL::Index Buffer");
    return true;
}

void GodRaysOpenGL::ReleaseBuffers()
{
    if (!environment_) return;
    EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    OpenGLUtils::DeleteBuffer(vertexBuffer_, GL_ARRAY_BUFFER, environmentGL);
    OpenGLUtils::DeleteBuffer(indexBuffer_, GL_ELEMENT_ARRAY_BUFFER, environmentGL);
}

GodRaysFXContainerGL* GodRaysOpenGL::FindContainer(Stream* context, Camera* camera)
{
    StreamScope scope(environment_, context);
    // The key uses the stream the scope yields, not the context argument, so DrawRays and the
    // container work on the stream resolved in the same way.
    Stream* stream = scope.GetStream();
    if (!stream) return nullptr;
    return containers_.FindOrCreate(PairKey(stream, camera),
                                    [&] { return new GodRaysFXContainerGL(stream, camera, this); });
}

void GodRaysOpenGL::SetupContext(Stream* context, Camera* camera) { FindContainer(context, camera); }

std::uint64_t GodRaysOpenGL::GetShader(Stream* context, Camera* camera)
{
    GodRaysFXContainerGL* container = FindContainer(context, camera);
    return container ? container->GetProgram() : 0;
}

bool GodRaysOpenGL::ReloadShaders(const UserShaderList&)
{
    // The keys are copied before Clear, which would lose them. Each pair then gets a fresh
    // container, whose constructor builds the program at once.
    const std::vector<PairKey> keys = containers_.GetKeys();
    containers_.Clear();
    for (const PairKey& key : keys)
        containers_.FindOrCreate(key, [&] { return new GodRaysFXContainerGL(key.first, key.second, this); });
    return true;
}

bool GodRaysOpenGL::DrawRays(const GodRaysParameters& parameters, Stream* context, Camera* camera)
{
    StreamScope scope(environment_, context);
    Stream* stream = scope.GetStream();
    GodRaysFXContainerGL* container = FindContainer(context, camera);
    const EnvironmentGL* environmentGL = EnvironmentGL::Get(environment_);
    const GLCapabilities* caps = environmentGL ? environmentGL->GetCapabilities() : nullptr;
    if (!stream || !container || !caps) return false;
    // Released buffers would be read through name 0, that is from client
    // memory; a failed program would draw with the host's.
    if (!vertexBuffer_ || !indexBuffer_ || indexCount_ == 0) return false;
    if (!container->SetParameters(parameters, camera)) return false;

    const int a = container->GetPositionAttribute();
    // Relies on the enum order, with the legacy type below the others; that type feeds positions
    // through the fixed-function vertex array.
    const bool vertexArrays = environment_->GetRendererType() > OPENGL_LEGACY;
    if (caps->bindlessVertexBuffers) {
        OpenGLUtils::SetGeometryAddresses(vertexBuffer_, vertexBufferSize_, static_cast<GLuint>(a), 0, indexBuffer_,
                                          indexBufferSize_, true, stream);
    } else {
        OpenGLUtils::BindVertexAndIndexBuffers(vertexBuffer_, indexBuffer_, vertexArrays, stream);
    }
    if ((caps->bindlessVertexBuffers || vertexArrays) && a >= 0) {
        // Four tightly packed floats, as MakeLatticeVertices lays them out; the null pointer is an
        // offset of 0 into the vertex buffer.
        stream->VertexAttribPointer(static_cast<unsigned>(a), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        stream->EnableVertexAttribArray(static_cast<unsigned>(a));
    } else if (!caps->bindlessVertexBuffers && !vertexArrays) {
        stream->VertexPointer(4, GL_FLOAT, 0, nullptr);
    }

    // The rays are added to the picture: a target of 0.2 with a source of 0.5 at alpha 0.4 becomes
    // 0.4. Adding does not depend on order, so the triangles need no sorting, and with culling off
    // both sides of a wall count.
    stream->DepthMask(GL_FALSE);
    stream->Disable(GL_CULL_FACE);
    stream->Disable(GL_DEPTH_TEST);
    stream->Enable(GL_BLEND);
    stream->BlendFunc(GL_SRC_ALPHA, GL_ONE);
    stream->DrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    // A mask left off would also block later depth clears. Blending, culling and the depth test
    // are not put back here, so what draws next must set its own.
    stream->DepthMask(GL_TRUE);

    container->FinishDraw();
    if (caps->bindlessVertexBuffers) {
        OpenGLUtils::DisableGeometryUnifiedMemory(stream);
        if (a >= 0) stream->DisableVertexAttribArray(static_cast<unsigned>(a));
    } else {
        OpenGLUtils::UnbindVertexAndIndexBuffers(vertexArrays, stream);
    }
    return true;
}

} // namespace Marova
