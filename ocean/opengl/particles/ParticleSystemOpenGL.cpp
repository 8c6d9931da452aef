/*
 * Turns emission parameters into vertices that the shader can animate alone, and draws them. Start
 * refills the whole slice around one point, while StartMultiple adds a particle per position at a
 * moving cursor; both find the slice through the container, then run Emit and WriteParticle for
 * each particle before uploading. Initialize must come first, since it fixes the particle count
 * and the vertices per particle on which every offset and size here depends. Drawing goes
 * SetupState, Draw, RestoreState with the same container.
 */
#include "ParticleSystemOpenGL.h"

#include "opengl/base/OpenGLUtils.h"
#include "PSFXContainerOpenGL.h"
#include "ParticleShaderSettingsOpenGL.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/Stream.h>

#include "base/RandomNumberGenerator.h"

#include <cstring>

namespace Marova {

namespace {

int ViewportWidth(const Camera* camera)
{
    int viewport[4];
    OpenGLUtils::GetCameraViewport(camera, viewport);
    return viewport[2];
}

// Quad corners: offset signs and texture coordinates, two triangles.
struct Corner {
    float x, y, u, v;
};
// Corners 1 and 2 return as 3 and 5 because the triangles are drawn without an index buffer; both
// wind the same way. v falls as y rises, so the upper edge samples v = 0.
const Corner kQuadCorners[6] = {
    {-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0},
};

} // namespace

ParticleSystemOpenGL::ParticleSystemOpenGL(Environment* environment) : ParticleSystem(environment) {}

ParticleSystemOpenGL::~ParticleSystemOpenGL() = default;

bool ParticleSystemOpenGL::Initialize(void* bufferSource, int particleCount, std::uint64_t texture)
{
    if (!texture || !bufferSource) return false;
    grid_ = static_cast<ProjectedGrid*>(bufferSource);
    texture_ = static_cast<GLuint>(texture);
    particleCount_ = particleCount;
    // The spray manager's settings get their vertex count from the same test, which keeps the
    // layout written here in step with the one the container is built for.
    pointSprites_ = UsePointSprites(environment_);
    verticesPerParticle_ = pointSprites_ ? 1 : 6;
    return true;
}

int ParticleSystemOpenGL::GetFirstVertex() const
{
    // An offset of -1 reads from the start, like 0. Otherwise the systems lie end to end and are
    // taken to be of equal size: offset 3 with 50 quads starts at 3 * 6 * 50 = 900.
    return GetDrawOffset() == -1 ? 0 : GetDrawOffset() * verticesPerParticle_ * particleCount_;
}

bool ParticleSystemOpenGL::Emit(const Vector3& centre, bool flatten, const Vector3& up, const Vector3& direction,
                                float directionVariance, float speed, float speedVariance, float positionVariance,
                                float size, float sizeVariance, int viewportWidth, Emission& out) const
{
    RandomNumberGenerator* random = environment_->GetRandomNumberGenerator();
    auto r = [random](double spread) { return random->UniformRandomDouble(-spread, spread); };
    const double r1 = r(positionVariance);
    const double r2 = r(positionVariance);
    const double r3 = r(positionVariance);
    // The first number drawn goes to z and the last to x, so reordering the draws gives other
    // particles from the same random sequence. Flattening needs a unit up vector: with (0, 0, 1)
    // an offset of (3, 2, 5) becomes (3, 2, 0).
    Vector3 offset(r3, r2, r1);
    // A burst from one point spreads across the sea, not up and down.
    if (flatten) offset = offset - up * up.Dot(offset);
    out.position = centre + offset;

    const double q1 = r(directionVariance);
    const double q2 = r(directionVariance);
    const double q3 = r(directionVariance);
    Vector3 heading(direction.x + q3, direction.y + q2, direction.z + q1);
    // The variance can cancel the direction exactly; such a heading stays zero and the particle
    // gets no velocity.
    if (heading.Length() > 0.0) heading.Normalize();
    out.velocity = heading * (speed + r(speedVariance));
    // Size 0.5 in a viewport 1920 wide at zoom 1 is stored as 960. The value is fixed at emission,
    // so a later resize or zoom does not reach particles already written.
    out.size = static_cast<float>(viewportWidth * (size + r(sizeVariance)) * environment_->GetZoom());
    return true;
}

void ParticleSystemOpenGL::WriteParticle(std::uint8_t* dst, const Emission& particle, const Vector3& floatingOrigin,
                                         float startTime, int viewportWidth) const
{
    const Vector3 p = particle.position - floatingOrigin;
    // Twelve floats, 48 bytes: position, velocity, size, start time, corner offset and texture
    // coordinates. Callers step by kParticleVertexBytes, which has to equal this size. Point
    // sprites leave the last four at zero.
    float vertex[12] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                        static_cast<float>(particle.velocity.x), static_cast<float>(particle.velocity.y),
                        static_cast<float>(particle.velocity.z), particle.size, startTime, 0, 0, 0, 0};
    if (pointSprites_) {
        std::memcpy(dst, vertex, sizeof vertex);
        return;
    }
    // Half the particle's world size, undoing the width and zoom in its size.
    const float zoom = environment_->GetZoom();
    // Continuing the example, 960 / 1920 * 0.5 / 1 gives 0.25, half of the original 0.5. A zero
    // width or zoom collapses the quad to no area instead of dividing by zero.
    const float half = viewportWidth > 0 && zoom != 0.0f ? particle.size / viewportWidth * 0.5f / zoom : 0.0f;
    for (const Corner& corner : kQuadCorners) {
        vertex[8] = corner.x * half;
        vertex[9] = corner.y * half;
        vertex[10] = corner.u;
        vertex[11] = corner.v;
        std::memcpy(dst, vertex, sizeof vertex);
        dst += sizeof vertex;
    }
}

bool ParticleSystemOpenGL::Start(double time, double lifetime, const Vector3& direction, float directionVariance,
                                 float speed, float speedVariance, const Vector3& position, float positionVariance,
                                 float size, float sizeVariance, void* context, Camera* camera)
{
    // The time origin and lifetime are set before the checks below, so they change even when the
    // start then fails.
    SetTimeOriginOnFirstStart(time);
    ComputeLifetime(time, positionVariance, speed + speedVariance, lifetime);
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    BufferForParticleSystemOpenGL* slice =
        container && container->GetBufferContainer() ? container->GetBufferContainer()->GetBufferForSystem(*this)
                                                      : nullptr;
    if (!slice || !environment_ || !environment_->GetRandomNumberGenerator() || !camera) return false;
    const int width = ViewportWidth(camera);
    const Vector3 up = camera->GetUpVector();
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    // The origin is subtracted before narrowing to float: near a time of 1e9 neighbouring floats
    // are 64 apart, too coarse for an animation.
    const float startTime = static_cast<float>(time - GetTimeOrigin());
    const int particleBytes = verticesPerParticle_ * kParticleVertexBytes;
    if (particleCount_ * particleBytes > slice->GetSize()) return false;

    std::uint8_t* data = slice->GetData();
    for (int i = 0; i < particleCount_; ++i) {
        Emission particle;
        Emit(position, true, up, direction, directionVariance, speed, speedVariance, positionVariance, size,
             sizeVariance, width, particle);
        WriteParticle(data + i * particleBytes, particle, origin, startTime, width);
    }
    slice->Upload();
    return true;
}

bool ParticleSystemOpenGL::StartMultiple(double time, const PositionList& positions, const Vector3& direction,
                                         float directionVariance, float speed, float speedVariance,
                                         float positionVariance, float size, float sizeVariance, void* context,
                                         Camera* camera)
{
    if (positions.empty()) return false;
    SetTimeOriginOnFirstStart(time);
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    BufferForParticleSystemOpenGL* slice =
        container && container->GetBufferContainer() ? container->GetBufferContainer()->GetBufferForSystem(*this)
                                                      : nullptr;
    if (!slice || !environment_ || !camera) return false;

    // With 100 particles and the cursor at 90, five positions fill places 90 to 94 and move it to
    // 95. Ten more would reach 105, so only 100 - 95 - 1 = 4 are written, to 95 to 98; the other
    // six positions emit nothing and the cursor returns to 0.
    const int cursor = particleCursor_;
    const int n = static_cast<int>(positions.size());
    int count = n;
    if (cursor + n < particleCount_) {
        particleCursor_ = cursor + n;
    } else {
        // The ring wraps: the last place of the slice is left as it is.
        particleCursor_ = 0;
        count = particleCount_ - cursor - 1;
    }
    // A cursor on the last place leaves a count of 0. The call fails, but the cursor is already
    // back at 0, so the next one writes from the front.
    if (count <= 0 || !environment_->GetRandomNumberGenerator()) return false;

    const int width = ViewportWidth(camera);
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    const float startTime = static_cast<float>(time - GetTimeOrigin());
    const int particleBytes = verticesPerParticle_ * kParticleVertexBytes;
    if (count * particleBytes > slice->GetSize()) return false;

    // The new particles are staged at the start of the slice's copy and sent
    // to their places in the ring.
    std::uint8_t* data = slice->GetData();
    for (int i = 0; i < count; ++i) {
        Emission particle;
        // Flattening is off, so up is not read and an empty vector will do; the offset keeps its
        // vertical part.
        Emit(positions[static_cast<std::size_t>(i)], false, Vector3(), direction, directionVariance, speed,
             speedVariance, positionVariance, size, sizeVariance, width, particle);
        WriteParticle(data + i * particleBytes, particle, origin, startTime, width);
    }
    // From here the copy's front holds the newest batch rather than the ring's first places, so
    // uploading the whole slice instead would overwrite live particles with misplaced ones.
    slice->UpdateRange(cursor * particleBytes, count * particleBytes, 0);
    return true;
}

bool ParticleSystemOpenGL::SetupState(double time, const SeaFrame& frame, void* context, Camera* camera)
{
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    if (!container) return false;
    container->SetupState(time, frame, *this, camera);
    return true;
}

bool ParticleSystemOpenGL::Draw(void* context, Camera* camera)
{
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    const BufferForParticleSystemOpenGL* slice =
        container && container->GetBufferContainer() ? container->GetBufferContainer()->GetBufferForSystem(*this)
                                                      : nullptr;
    // A system drawn alone passes its own alpha as a list of one.
    if (!slice || !container->PrepareDraw(*slice, pointSprites_, &alpha_, 1, camera, environment_)) return false;
    Stream* stream = container->GetStream();
    // The target's alpha channel keeps its contents while the particles blend into the colours.
    if (alphaMask_) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    stream->DrawArrays(GetPrimitive(), GetFirstVertex(), verticesPerParticle_ * particleCount_);
    if (alphaMask_) stream->ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

bool ParticleSystemOpenGL::RestoreState(void* context)
{
    auto* container = static_cast<PSFXContainerOpenGL*>(context);
    if (!container) return false;
    container->RestoreState(*this);
    return true;
}

} // namespace Marova
