/*
 * Keeps point-sprite particles in one vertex buffer and draws them with a single point-list call.
 * The CPU writes a particle once, when it starts; after that only the effect's parameters change
 * from frame to frame. SetEffect and Initialize come first, then Start or StartMultiple fill the
 * buffer, and each draw runs SetupState, Draw and RestoreState in that order. SetupState leaves
 * the effect's pass open for Draw to work in, and RestoreState closes it. Start times in the
 * buffer and the effect's clock are both measured from the same time origin.
 */
#include "ParticleSystemDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/RandomNumberGenerator.h"
#include "base/SeaFrame.h"

#include <cstdint>
#include <cstring>

namespace Marova {

namespace {

// Indexed by the Parameter enum, so both lists must keep the same order: kTime is 4 and entry 4 is
// "time". A name inserted in one place only would shift the handles after it.
const char* const kNames[ParticleSystemDirectX9::kParameterCount] = {
    "modelView", "mvProj", "projection", "g", "time", "sprayTexture", "lightColor", "transparency", "cameraPos",
    "heightMap", "heightMapMatrix", "hasHeightMap", "invSizeFactor", "refOffset", "fogColor", "fogDensity"};

} // namespace

ParticleSystemDirectX9::ParticleSystemDirectX9(Environment* environment) : ParticleSystem(environment) {}

// Releases only what Initialize created; the effect and the texture belong to the caller.
ParticleSystemDirectX9::~ParticleSystemDirectX9()
{
    ReleaseDX9(buffer_);
    ReleaseDX9(declaration_);
}

IDirect3DDevice9* ParticleSystemDirectX9::Device() const { return GetDeviceDX9(environment_); }

// A null effect makes SetupState and Draw return false. Handles belong to the effect they were
// looked up in, so they are fetched again with each new one.
void ParticleSystemDirectX9::SetEffect(ID3DXEffect* effect)
{
    effect_ = effect;
    if (!effect) return;
    for (int i = 0; i < kParameterCount; ++i) handles_[i] = LookUpDX9(effect, kNames[i]);
}

// A failure leaves buffer_ null, which Start and StartMultiple test before they do anything else.
bool ParticleSystemDirectX9::Initialize(void* bufferSource, int particleCount, std::uint64_t texture)
{
    if (!texture || !bufferSource || particleCount <= 0) return false;
    texture_ = reinterpret_cast<IDirect3DBaseTexture9*>(texture);
    grid_ = static_cast<ProjectedGrid*>(bufferSource);
    count_ = particleCount;
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    // Two groups of four floats make the 32 bytes of kVertexBytes. WriteParticle's floats 0 to 3
    // arrive as POSITION and 4 to 7, from byte 16, as NORMAL, so the layout and that method must
    // change together.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        D3DDECL_END()};
    if (FAILED(device->CreateVertexDeclaration(elements, &declaration_))) {
        LogMessage("Failed to create vertex declaration.");
        declaration_ = nullptr;
        return false;
    }
    // The vertex format code is 0 because the declaration describes the layout. A hundred
    // particles take 3200 bytes.
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(count_ * kVertexBytes), 0, 0, BufferPoolDX9(environment_),
                                          &buffer_, nullptr))) {
        LogMessage("Failed to create vertex buffer for spray particles.");
        buffer_ = nullptr;
        return false;
    }
    return true;
}

// Uniform between -variance and +variance. Without an environment or generator it gives 0, so
// particles start without spread instead of failing.
double ParticleSystemDirectX9::Random(double variance) const
{
    RandomNumberGenerator* random = environment_ ? environment_->GetRandomNumberGenerator() : nullptr;
    return random ? random->UniformRandomDouble(-variance, variance) : 0.0;
}

// The zeroed viewport makes the result 0 when there is neither a camera viewport nor a device;
// callers check the device first.
float ParticleSystemDirectX9::ViewportHeight(const Camera* camera) const
{
    int x = 0, y = 0, width = 0, height = 0;
    if (camera && camera->GetViewport(x, y, width, height)) return static_cast<float>(height);
    D3DVIEWPORT9 viewport{};
    if (IDirect3DDevice9* device = Device()) device->GetViewport(&viewport);
    return static_cast<float>(viewport.Height);
}

// Fills one eight-float record. The time origin and viewportHeight_ must be set before the call,
// since both go into the record.
void ParticleSystemDirectX9::WriteParticle(float* vertex, const Vector3& position, const Vector3& origin,
                                           const Vector3& direction, float directionVariance, float speed,
                                           float speedVariance, float size, float sizeVariance, double time)
{
    // The jitter bends the direction and normalizing then restores unit length, so
    // directionVariance does not alter the speed. Direction (0, 0, 1) with jitter (0.3, 0, 0) has
    // length 1.044 before it is normalized.
    Vector3 heading = direction + Vector3(Random(directionVariance), Random(directionVariance), Random(directionVariance));
    heading.Normalize();
    const Vector3 velocity = heading * (speed + Random(speedVariance));
    // Subtracting before the narrowing to float keeps detail far from the world's origin: near
    // 6371009 neighbouring floats are 0.5 apart.
    const Vector3 start = position - origin;
    vertex[0] = static_cast<float>(start.x);
    vertex[1] = static_cast<float>(start.y);
    vertex[2] = static_cast<float>(start.z);
    vertex[3] = static_cast<float>(time - GetTimeOrigin());
    vertex[4] = static_cast<float>(velocity.x);
    vertex[5] = static_cast<float>(velocity.y);
    vertex[6] = static_cast<float>(velocity.z);
    // The size is a fraction of the viewport's height: 0.02 at 480 pixels is stored as 9.6.
    vertex[7] = viewportHeight_ * static_cast<float>(size + Random(sizeVariance));
}

// Rewrites all count_ records as one burst at a single position and time, so particles still in
// flight from an earlier start are replaced.
bool ParticleSystemDirectX9::Start(double time, double lifetime, const Vector3& direction, float directionVariance,
                                   float speed, float speedVariance, const Vector3& position, float positionVariance,
                                   float size, float sizeVariance, void*, Camera* camera)
{
    if (!buffer_) return false;
    // Must precede WriteParticle, which subtracts the time origin from the start time.
    SetTimeOriginOnFirstStart(time);
    // The speed passed is the highest that WriteParticle can draw, speed plus its full variance.
    ComputeLifetime(time, positionVariance, speed + speedVariance, lifetime);
    if (!Device()) return false;
    viewportHeight_ = ViewportHeight(camera);
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    float* vertices = nullptr;
    // Offset 0 and size 0 lock the whole buffer.
    if (FAILED(buffer_->Lock(0, 0, reinterpret_cast<void**>(&vertices), 0))) {
        LogMessage("Failed to lock particle buffer.");
        return false;
    }
    const Vector3 up = camera ? camera->GetUpVector() : Vector3(0.0, 0.0, 1.0);
    for (int i = 0; i < count_; ++i) {
        // The burst spreads along the surface: the jitter loses its part along up.
        Vector3 jitter(Random(positionVariance), Random(positionVariance), Random(positionVariance));
        // Relies on up having unit length. With up (0, 0, 1), a jitter of (1, 2, 3) becomes (1, 2,
        // 0).
        jitter -= up * jitter.Dot(up);
        WriteParticle(vertices + i * 8, position + jitter, origin, direction, directionVariance, speed, speedVariance,
                      size, sizeVariance, time);
    }
    buffer_->Unlock();
    return true;
}

// Adds one particle per position at the ring's cursor and leaves the other slots as they are.
// Unlike in Start, the jitter keeps its part along up.
bool ParticleSystemDirectX9::StartMultiple(double time, const PositionList& positions, const Vector3& direction,
                                           float directionVariance, float speed, float speedVariance,
                                           float positionVariance, float size, float sizeVariance, void*,
                                           Camera* camera)
{
    if (!buffer_) return false;
    SetTimeOriginOnFirstStart(time);
    if (!Device()) return false;
    viewportHeight_ = ViewportHeight(camera);
    // The ring: points that do not fit before the end fill up to the
    // next-to-last slot and the ring starts again at 0.
    const int k = static_cast<int>(positions.size());
    const int first = particleCursor_;
    int written = 0;
    // With 100 slots and the cursor at 90, 5 points fill slots 90 to 94 and move the cursor to 95.
    // With 20 points, slots 90 to 98 are written, the other 11 points are left out and the cursor
    // returns to 0.
    if (first + k < count_) {
        written = k;
        particleCursor_ = first + k;
    } else {
        written = count_ - first - 1;
        particleCursor_ = 0;
    }
    // Reached with an empty list or with the cursor on the last slot. Locking 0 bytes at offset 0
    // would lock the whole buffer, so this returns first.
    if (written < 1) return true;
    float* vertices = nullptr;
    // Only the new span is locked, so the pointer already stands at slot first and the loop below
    // counts from 0.
    if (FAILED(buffer_->Lock(static_cast<UINT>(first * kVertexBytes), static_cast<UINT>(written * kVertexBytes),
                             reinterpret_cast<void**>(&vertices), 0))) {
        LogMessage("Failed to lock particle buffer.");
        return false;
    }
    Vector3 origin, offset;
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    for (int i = 0; i < written; ++i) {
        const Vector3 jitter(Random(positionVariance), Random(positionVariance), Random(positionVariance));
        WriteParticle(vertices + i * 8, positions[static_cast<std::size_t>(i)] + jitter, origin, direction,
                      directionVariance, speed, speedVariance, size, sizeVariance, time);
    }
    buffer_->Unlock();
    return true;
}

// Opens the effect's pass, then sets parameters and render states. When a parameter fails it
// returns false with the pass still open, and passOpen_ lets RestoreState close it.
bool ParticleSystemDirectX9::SetupState(double time, const SeaFrame& frame, void*, Camera* camera)
{
    IDirect3DDevice9* device = Device();
    if (!effect_ || !environment_ || !device || !camera) return false;
    UINT passes = 0;
    if (FAILED(effect_->Begin(&passes, 0))) {
        LogMessage("Failed to begin DX9 particle effect");
        return false;
    }
    if (FAILED(effect_->BeginPass(0))) {
        LogMessage("Failed to begin DX9 particle pass");
        // Begin has succeeded by now and needs its End, while passOpen_ stays false so that
        // RestoreState does not end it twice.
        effect_->End();
        return false;
    }
    passOpen_ = true;
    // The pass is already open, so D3DX hands these values to the device only at the CommitChanges
    // in Draw.
    ParameterBatchDX9 batch(effect_);
    const Matrix4& modelview = camera->GetModelviewMatrix();
    const Matrix4& projection = camera->GetProjectionMatrix();
    Matrix4 rotation = modelview;
    // Clearing the translation row leaves the turning part of the view; mvProj below still uses
    // the full matrix.
    rotation.elem[3][0] = rotation.elem[3][1] = rotation.elem[3][2] = 0.0;
    batch.Matrix(handles_[kMvProj], modelview.Multiply(projection));
    batch.Matrix(handles_[kModelView], rotation);
    batch.Matrix(handles_[kProjection], projection);
    // Same origin as the start time in each vertex, so their difference is the particle's age.
    batch.Float(handles_[kTime], time - GetTimeOrigin());
    batch.Vector(handles_[kCameraPos], camera->GetPosition());
    if (handles_[kFogDensity] && handles_[kFogColor]) {
        batch.Float(handles_[kFogDensity], FogDensity(environment_->GetAboveWaterVisibility()));
        batch.Vector(handles_[kFogColor], environment_->GetAboveWaterFogColor());
    }
    if (handles_[kHeightMap] && handles_[kHasHeightMap] && handles_[kHeightMapMatrix] && handles_[kInvSizeFactor]) {
        if (const std::uint64_t heightMap = frame.heightMap) {
            batch.Float(handles_[kInvSizeFactor], 1.0 / ViewportHeight(camera));
            batch.Texture(handles_[kHeightMap], reinterpret_cast<IDirect3DBaseTexture9*>(heightMap));
            batch.Bool(handles_[kHasHeightMap], true);
            batch.Matrix(handles_[kHeightMapMatrix], frame.heightMapMatrix);
        } else {
            // Effect parameters keep their values between frames, so the flag has to be cleared
            // when this frame has no height map.
            batch.Bool(handles_[kHasHeightMap], false);
        }
    }
    // Gravity points against up and is converted to world units: 9.81 with a unit scale of 2 gives
    // -4.905 along up.
    batch.Vector(handles_[kG], camera->GetUpVector() * (-gravity_ / environment_->GetUnitScale()));
    const Vector3 light = traditionalBlend_ ? environment_->GetAmbientLight() + environment_->GetLightColor()
                                            : environment_->GetAmbientLight();
    batch.Vector(handles_[kLightColor], light);
    batch.Texture(handles_[kSprayTexture], texture_);

    // Failure codes have the top bit set, so OR-ing the results keeps a failure visible to FAILED,
    // though not which call it was.
    HRESULT states = device->SetRenderState(D3DRS_LIGHTING, FALSE);
    states |= device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    states |= device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    states |= device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    if (traditionalBlend_) {
        states |= device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        states |= device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else {
        states |= device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        // Over a background of 0.5, a source of 0.5 gives 1.0 when purely additive but 0.75 with
        // the inverse source colour, which approaches white without passing it.
        states |= device->SetRenderState(D3DRS_DESTBLEND, pureAdditiveBlend_ ? D3DBLEND_ONE : D3DBLEND_INVSRCCOLOR);
    }
    const float pointSizeMax = 512.0f, one = 1.0f, zero = 0.0f;
    // Float render states travel as the bit pattern in a DWORD: 1.0f is passed as 0x3F800000, not
    // as the integer 1.
    auto bits = [](float value) {
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        return static_cast<DWORD>(word);
    };
    states |= device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    states |= device->SetRenderState(D3DRS_POINTSIZE_MAX, bits(pointSizeMax));
    // With A at 1 and B and C at 0, the distance term of the point-scale formula is 1, so distance
    // does not shrink the points.
    states |= device->SetRenderState(D3DRS_POINTSCALE_A, bits(one));
    states |= device->SetRenderState(D3DRS_POINTSCALE_B, bits(zero));
    states |= device->SetRenderState(D3DRS_POINTSCALE_C, bits(zero));
    if (FAILED(states)) LogMessage("Failed to set render states for particles.");
    return !batch.Failed();
}

// Must run between SetupState and RestoreState, while the pass is open. A failed draw call is
// logged but still returns true.
bool ParticleSystemDirectX9::Draw(void*, Camera* camera)
{
    IDirect3DDevice9* device = Device();
    if (!effect_ || !environment_ || !device) return false;
    ParameterBatchDX9 batch(effect_);
    batch.Float(handles_[kTransparency], alpha_);
    Vector3 origin, offset;
    // Worked out anew for each draw; only the offset goes to the effect, while the positions in
    // the buffer stay as written.
    ComputeFloatingOrigin(origin, offset, camera, environment_);
    batch.Vector(handles_[kRefOffset], offset);
    // Leaves the render target's alpha channel untouched by the spray.
    if (alphaMask_)
        device->SetRenderState(D3DRS_COLORWRITEENABLE,
                               D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    if (FAILED(device->SetVertexDeclaration(declaration_))) LogMessage("Failed to set vertex declaration.");
    else device->SetStreamSource(0, buffer_, 0, kVertexBytes);
    // Has to follow the last parameter and precede the draw, or the open pass would draw with the
    // earlier values.
    effect_->CommitChanges();
    if (FAILED(device->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(count_)))) LogMessage("DrawPrimitive failed.");
    return true;
}

// Can follow a failed SetupState: the pass is ended only if it was really opened.
bool ParticleSystemDirectX9::RestoreState(void*)
{
    IDirect3DDevice9* device = Device();
    if (!device || !effect_) return false;
    if (passOpen_) {
        effect_->EndPass();
        effect_->End();
        passOpen_ = false;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    return true;
}

} // namespace Marova
