/*
 * Writes particles as a start position, start time, velocity and size, then draws them as points
 * without updating them again on the CPU. Initialize comes first, as it sets the grid, texture,
 * particle count and render states. Start refills the whole buffer with one burst, while
 * StartMultiple adds bursts to a ring; both write a staging buffer and copy it into the vertex
 * buffer. The context argument is a PSFXContainerDirectX11, which holds the effect and the
 * buffers. In a frame, SetupState precedes Draw and RestoreState follows it.
 */
#include "ParticleSystemDirectX11.h"

#include "PSFXContainerDirectX11.h"
#include "ParticleBuffersDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/StateDescriptionsDirectX11.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "grid/ProjectedGrid.h"
#include "base/RandomNumberGenerator.h"

#include <algorithm>

namespace Marova {

namespace {

const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

struct ParticleVertex {
    float position[3];
    float startTime;
    float velocity[3];
    float size;
};
static_assert(sizeof(ParticleVertex) == ParticleBuffersDirectX11::kVertexBytes, "the particle vertex is 32 bytes");

// The origins are subtracted before narrowing to float, which keeps precision far from the world's
// origin: 1000000.1 less an origin of 1000000 keeps its 0.1, whereas a float of that size moves in
// steps of 0.0625.
ParticleVertex MakeVertex(const Vector3& start, const Vector3& origin, double time, const Vector3& velocity,
                          double size)
{
    const Vector3 relative = start - origin;
    return ParticleVertex{{static_cast<float>(relative.x), static_cast<float>(relative.y), static_cast<float>(relative.z)},
                          static_cast<float>(time - ParticleSystem::GetTimeOrigin()),
                          {static_cast<float>(velocity.x), static_cast<float>(velocity.y), static_cast<float>(velocity.z)},
                          static_cast<float>(size)};
}

} // namespace

ParticleSystemDirectX11::ParticleSystemDirectX11(Environment* environment) : ParticleSystem(environment) {}

ParticleSystemDirectX11::~ParticleSystemDirectX11()
{
    SafeRelease(depthState_);
    SafeRelease(rasterizerState_);
    SafeRelease(blendState_);
}

bool ParticleSystemDirectX11::Initialize(void* bufferSource, int particleCount, std::uint64_t texture)
{
    if (!bufferSource || !texture) return false;
    grid_ = static_cast<ProjectedGrid*>(bufferSource);
    texture_ = AsShaderResourceView(texture);
    particleCount_ = particleCount;
    return CreateStates();
}

bool ParticleSystemDirectX11::CreateStates()
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    // Particles are tested against depth but do not write it, so they never hide one another. A
    // near clip of 1.0 means that depth falls with distance, so nearer values are greater and the
    // comparison flips.
    const D3D11_DEPTH_STENCIL_DESC depth = DepthStateDescDX11(
        D3D11_DEPTH_WRITE_MASK_ZERO,
        grid_->GetNearClip() == 1.0 ? D3D11_COMPARISON_GREATER_EQUAL : D3D11_COMPARISON_LESS_EQUAL);
    if (!device || FAILED(device->CreateDepthStencilState(&depth, &depthState_))) {
        depthState_ = nullptr;
        LogMessage("Could not create depth stencil state for DX11 particles.");
        return false;
    }

    const D3D11_RASTERIZER_DESC raster = SolidRasterizerDescDX11(D3D11_CULL_NONE, false);
    if (FAILED(device->CreateRasterizerState(&raster, &rasterizerState_))) {
        rasterizerState_ = nullptr;
        LogMessage("Could not create rasterizer state for DX11 particles.");
        return false;
    }

    // The traditional blend wins when both flags are set. With neither, the result is source +
    // destination * (1 - source), which stays within 1 for inputs from 0 to 1: 0.6 over 0.5 gives
    // 0.6 + 0.5 * 0.4 = 0.8, where pure additive gives 1.1.
    const D3D11_BLEND source = traditionalBlend_ ? D3D11_BLEND_SRC_ALPHA : D3D11_BLEND_ONE;
    const D3D11_BLEND destination = traditionalBlend_   ? D3D11_BLEND_INV_SRC_ALPHA
                                    : pureAdditiveBlend_ ? D3D11_BLEND_ONE
                                                         : D3D11_BLEND_INV_SRC_COLOR;
    const D3D11_BLEND_DESC blend = BlendDescDX11(source, destination, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
                                                 ColorWriteMaskDX11(alphaMask_));
    if (FAILED(device->CreateBlendState(&blend, &blendState_))) {
        blendState_ = nullptr;
        LogMessage("Failed to create particle blend state");
        return false;
    }
    return true;
}

double ParticleSystemDirectX11::Jitter(double amplitude) const
{
    // Without a generator the jitter is 0, so the particles of a burst from Start all come out
    // identical.
    RandomNumberGenerator* random = environment_ ? environment_->GetRandomNumberGenerator() : nullptr;
    return random ? random->UniformRandomDouble(-amplitude, amplitude) : 0.0;
}

ParticleBuffersDirectX11* ParticleSystemDirectX11::Buffers(PSFXContainerDirectX11* container)
{
    ParticleBuffersDirectX11* buffers = container ? container->GetBuffers(this) : nullptr;
    // Make does its work only on the first call, so the particle count at that moment fixes the
    // capacity. Later calls cost little, and a buffer that failed stays null, which the callers
    // test for.
    if (buffers) buffers->Make(particleCount_);
    return buffers;
}

bool ParticleSystemDirectX11::Start(double time, double lifetime, const Vector3& direction, float directionVariance,
                                    float speed, float speedVariance, const Vector3& position, float positionVariance,
                                    float size, float sizeVariance, void* context, Camera* camera)
{
    PSFXContainerDirectX11* container = static_cast<PSFXContainerDirectX11*>(context);
    SetTimeOriginOnFirstStart(time);
    ComputeLifetime(time, positionVariance, speed + speedVariance, lifetime);
    ParticleBuffersDirectX11* buffers = Buffers(container);
    if (!buffers || !buffers->vertexBuffer || !buffers->stagingBuffer || !camera) return false;
    ID3D11DeviceContext* deviceContext = buffers->context;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Discard hands back memory with undefined contents, so the loop has to fill every slot before
    // CopyResource copies the buffer whole.
    if (FAILED(deviceContext->Map(buffers->stagingBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        LogMessage("Failed to map vertex buffer for particles.");
        return false;
    }
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    const Vector3 up = camera->GetUpVector();
    ParticleVertex* vertices = static_cast<ParticleVertex*>(mapped.pData);
    for (int i = 0; i < particleCount_; ++i) {
        // With up (0, 0, 1), a jitter of (0.2, -0.1, 0.3) moves the start by (0.2, -0.1, 0).
        // Taking out the part along up this way relies on up having unit length.
        Vector3 jitter;
        jitter.z = Jitter(positionVariance);
        jitter.y = Jitter(positionVariance);
        jitter.x = Jitter(positionVariance);
        // No jitter along up: the burst spreads over the surface.
        const Vector3 start = position + jitter - up * up.Dot(jitter);
        Vector3 heading = direction;
        heading.z += Jitter(directionVariance);
        heading.y += Jitter(directionVariance);
        heading.x += Jitter(directionVariance);
        // Normalizing limits the variance to a change of angle, so the speed comes from
        // particleSpeed alone.
        heading.Normalize();
        const double particleSpeed = speed + Jitter(speedVariance);
        // Half the size is stored: a size of 2 with a jitter of 0.4 becomes 1.2.
        const double particleSize = (size + Jitter(sizeVariance)) * 0.5;
        vertices[i] = MakeVertex(start, origin, time, heading * particleSpeed, particleSize);
    }
    deviceContext->Unmap(buffers->stagingBuffer, 0);
    deviceContext->CopyResource(buffers->vertexBuffer, buffers->stagingBuffer);
    return true;
}

bool ParticleSystemDirectX11::StartMultiple(double time, const PositionList& positions, const Vector3& direction,
                                            float directionVariance, float speed, float speedVariance,
                                            float positionVariance, float size, float sizeVariance, void* context,
                                            Camera* camera)
{
    PSFXContainerDirectX11* container = static_cast<PSFXContainerDirectX11*>(context);
    SetTimeOriginOnFirstStart(time);
    ParticleBuffersDirectX11* buffers = Buffers(container);
    if (!buffers || !buffers->vertexBuffer || !buffers->stagingBuffer) return false;

    // The ring takes what fits up to its end; its last slot is skipped on the
    // round that wraps.
    const int count = static_cast<int>(positions.size());
    // With 100 slots and the cursor at 90, 5 positions fill slots 90 to 94 and move the cursor to
    // 95. With 10 positions the sum reaches 100 and the test fails, so 9 go into slots 90 to 98,
    // the tenth is dropped and the cursor returns to 0.
    const int first = particleCursor_;
    int written;
    if (first + count < particleCount_) {
        written = count;
        particleCursor_ = first + count;
    } else {
        written = particleCount_ - first - 1;
        particleCursor_ = 0;
    }
    // This happens with an empty list, or with the cursor on the last slot, where 100 - 99 - 1
    // leaves no room; in that second case the cursor is already back at 0 for the next burst.
    if (written < 1) return false;

    ID3D11DeviceContext* deviceContext = buffers->context;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (FAILED(deviceContext->Map(buffers->stagingBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
        LogMessage("Failed to map vertex buffer for particles.");
        return false;
    }
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    ParticleVertex* vertices = static_cast<ParticleVertex*>(mapped.pData);
    for (int i = 0; i < written; ++i) {
        // Unlike in Start, the jitter keeps its part along up.
        Vector3 jitter;
        jitter.z = Jitter(positionVariance);
        jitter.y = Jitter(positionVariance);
        jitter.x = Jitter(positionVariance);
        Vector3 heading = direction;
        heading.z += Jitter(directionVariance);
        heading.y += Jitter(directionVariance);
        heading.x += Jitter(directionVariance);
        heading.Normalize();
        const double particleSpeed = speed + Jitter(speedVariance);
        const double particleSize = (size + Jitter(sizeVariance)) * 0.5;
        vertices[i] = MakeVertex(positions[static_cast<std::size_t>(i)] + jitter, origin, time, heading * particleSpeed,
                                 particleSize);
    }
    deviceContext->Unmap(buffers->stagingBuffer, 0);
    // For a buffer the box counts bytes: 9 particles for slot 90 are bytes 0 to 287 of the staging
    // buffer, copied to offset 2880. Only that range was written after the discard, and a partial
    // copy leaves the other particles in the ring as they were.
    const D3D11_BOX box = {0, 0, 0, static_cast<UINT>(written) * ParticleBuffersDirectX11::kVertexBytes, 1, 1};
    deviceContext->CopySubresourceRegion(buffers->vertexBuffer, 0,
                                         static_cast<UINT>(first) * ParticleBuffersDirectX11::kVertexBytes, 0, 0,
                                         buffers->stagingBuffer, 0, &box);
    return true;
}

bool ParticleSystemDirectX11::SetupState(double time, const SeaFrame& frame, void* context, Camera* camera)
{
    PSFXContainerDirectX11* container = static_cast<PSFXContainerDirectX11*>(context);
    if (!container) return false;
    container->SetParameters(time, frame, *this, camera);
    return true;
}

bool ParticleSystemDirectX11::Draw(void* context, Camera* camera)
{
    PSFXContainerDirectX11* container = static_cast<PSFXContainerDirectX11*>(context);
    // Apply comes before the state calls below because an effect pass can set render states of its
    // own, which would otherwise replace these.
    if (!container || !container->Apply(*this, camera)) return false;
    ParticleBuffersDirectX11* buffers = Buffers(container);
    if (!buffers || !buffers->vertexBuffer) return false;
    ID3D11DeviceContext* deviceContext = buffers->context;
    const UINT stride = ParticleBuffersDirectX11::kVertexBytes;
    const UINT offset = 0;
    deviceContext->IASetVertexBuffers(0, 1, &buffers->vertexBuffer, &stride, &offset);
    deviceContext->RSSetState(rasterizerState_);
    deviceContext->OMSetDepthStencilState(depthState_, 0);
    deviceContext->OMSetBlendState(blendState_, kZeroBlendFactor, 0xffffffff);
    deviceContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_POINTLIST);
    deviceContext->Draw(static_cast<UINT>(particleCount_), 0);
    return true;
}

bool ParticleSystemDirectX11::RestoreState(void* context)
{
    PSFXContainerDirectX11* container = static_cast<PSFXContainerDirectX11*>(context);
    // Only the blend state is reset; the depth, rasterizer and topology settings made by Draw stay
    // bound.
    if (container) container->RestoreBlend();
    return true;
}

} // namespace Marova
