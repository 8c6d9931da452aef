// The device's state: every render, texture-stage and sampler state,
// transform, viewport and binding, set and read back exactly.
#include "Device.h"

#include "Resources.h"
#include "StateTables.h"

#include <cstring>

namespace D3D9Headless {

namespace {

// The comparison is exact, with no tolerance, so a matrix that is off by a rounding error is kept
// as an ordinary matrix. Negative zero still equals zero.
bool IsIdentity(const D3DMATRIX& matrix)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (matrix.m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
    return true;
}

// The range from 256 to 511 holds the world matrices, which Direct3D 9 numbers with
// D3DTS_WORLDMATRIX(0) to D3DTS_WORLDMATRIX(255); D3DTS_WORLD is the first of them.
bool IsTransformState(UINT state)
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
           || (state >= 256 && state < 512);
}

// False (reported) for objects of another device, of another layer or already released.
template <class Interface>
bool CheckObject(Device* device, Interface* object, const char* method, const char* what)
{
    // Null passes because it means unbinding. A setter that cannot accept null must refuse it
    // itself, as DoSetRenderTarget does for target 0.
    if (!object) return true;
    D3DCommon::TrackedObject* tracked = TrackedOf(object);
    // TrackedOf comes first, so the owning device is asked for only when the object is known to
    // this layer.
    if (!tracked || DeviceOf(object) != device) {
        ReportError(std::string(method) + ": " + what + " is not an object of this device");
        return false;
    }
    return tracked->CheckAlive(method);
}

// The getters follow the COM rule: the caller receives its own reference and must release it. An
// empty slot hands out null and adds no reference.
template <class Interface>
void HandOut(Interface* object, Interface** out)
{
    if (object) object->AddRef();
    *out = object;
}

} // namespace

// Replaces the whole state together with the references it holds. The new references are taken
// before the old ones are dropped; in the other order, an object bound in both states could lose
// its last reference and be destroyed just before it is bound again.
void Device::SetState(const D3D9Test::DeviceState& state)
{
    HoldReferences(state);
    DropReferences(state_);
    state_ = state;
}

// Applies a state but keeps the render targets and depth surface now bound. They are copied into
// next before SetState runs, so the reference counting there sees exactly the bindings that will
// be stored. The viewport does come from the given state.
void Device::ApplyState(const D3D9Test::DeviceState& state)
{
    D3D9Test::DeviceState next = state;
    std::copy(std::begin(state_.renderTargets), std::end(state_.renderTargets), std::begin(next.renderTargets));
    next.depthStencil = state_.depthStencil;
    SetState(next);
}

// ---- render targets ----

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (D3DCommon::InjectFailure("IDirect3DDevice9::SetRenderTarget")) return D3DERR_INVALIDCALL;
    return DoSetRenderTarget(index, surface, "IDirect3DDevice9::SetRenderTarget");
}

// The checks precede the first change, so a refused call leaves both the binding and the viewport
// as they were. As with the other Do methods here, the caller's name is passed in for the error
// text, and failure injection stays in the public method.
HRESULT Device::DoSetRenderTarget(DWORD index, IDirect3DSurface9* surface, const char* method)
{
    if (index >= D3D9Test::kRenderTargetCount) return Invalid(method, "RenderTargetIndex " + std::to_string(index) + " is out of range");
    if (index == 0 && !surface) return Invalid(method, "render target 0 cannot be null");
    // Ownership and life are checked before the cast and Desc look into the object.
    if (!CheckObject(this, surface, method, "the surface")) return D3DERR_INVALIDCALL;
    auto* target = dynamic_cast<Surface*>(surface);
    if (target && !(target->Desc().Usage & D3DUSAGE_RENDERTARGET))
        return Invalid(method, target->Describe() + " is no render target");
    Rebind(state_.renderTargets[index], surface);
    // Binding target 0 resets the viewport to cover it with the full depth range: a 256 x 128
    // surface gives (0, 0, 256, 128, 0, 1). A caller who wants a smaller viewport must therefore
    // set it after the target. The null check above ensures that index 0 comes with a surface;
    // other targets leave the viewport alone.
    if (index == 0) {
        const D3DSURFACE_DESC desc = target->Desc();
        state_.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    }
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    const char* method = "IDirect3DDevice9::GetRenderTarget";
    if (!surface) return Invalid(method, "ppRenderTarget is null");
    *surface = nullptr;
    // The output has already been set to null, so a caller that ignores the error does not go on
    // to use a stale pointer.
    if (index >= D3D9Test::kRenderTargetCount) return Invalid(method, "RenderTargetIndex is out of range");
    // An empty slot is an error code here, unlike in GetTexture, which succeeds with null.
    if (!state_.renderTargets[index]) return D3DERR_NOTFOUND;
    HandOut(state_.renderTargets[index], surface);
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    if (D3DCommon::InjectFailure("IDirect3DDevice9::SetDepthStencilSurface")) return D3DERR_INVALIDCALL;
    return DoSetDepthStencil(surface, "IDirect3DDevice9::SetDepthStencilSurface");
}

// Null is accepted and leaves the device without depth; Clear then refuses the depth and stencil
// flags. The size is not compared with that of the render target, so Clear clips to each surface
// separately.
HRESULT Device::DoSetDepthStencil(IDirect3DSurface9* surface, const char* method)
{
    if (!CheckObject(this, surface, method, "the surface")) return D3DERR_INVALIDCALL;
    auto* target = dynamic_cast<Surface*>(surface);
    if (target && !(target->Desc().Usage & D3DUSAGE_DEPTHSTENCIL))
        return Invalid(method, target->Describe() + " is no depth-stencil surface");
    Rebind(state_.depthStencil, surface);
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    const char* method = "IDirect3DDevice9::GetDepthStencilSurface";
    if (!surface) return Invalid(method, "ppZStencilSurface is null");
    *surface = nullptr;
    // No depth surface bound is answered with D3DERR_NOTFOUND and a null output, without an error
    // report.
    if (!state_.depthStencil) return D3DERR_NOTFOUND;
    HandOut(state_.depthStencil, surface);
    return D3D_OK;
}

// ---- transforms and viewport ----

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const char* method = "IDirect3DDevice9::SetTransform";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!matrix) return Invalid(method, "pMatrix is null");
    if (!IsTransformState(state)) return Invalid(method, "State " + std::to_string(state) + " is no transform");
    // An identity matrix is stored as no entry at all, so setting a transform and then setting it
    // back to identity leaves the same state as never touching it. GetTransform therefore reads
    // through state_.Transform rather than from the map.
    if (IsIdentity(*matrix)) state_.transforms.erase(state);
    else state_.transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    const char* method = "IDirect3DDevice9::GetTransform";
    if (!matrix) return Invalid(method, "pMatrix is null");
    if (!IsTransformState(state)) return Invalid(method, "State " + std::to_string(state) + " is no transform");
    *matrix = state_.Transform(state);
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (D3DCommon::InjectFailure("IDirect3DDevice9::SetViewport")) return D3DERR_INVALIDCALL;
    return DoSetViewport(viewport, "IDirect3DDevice9::SetViewport");
}

// Accepts a viewport only if it has an area and lies inside render target 0 as bound at this
// moment. The other targets and the depth surface are not consulted.
HRESULT Device::DoSetViewport(const D3DVIEWPORT9* viewport, const char* method)
{
    if (!viewport) return Invalid(method, "pViewport is null");
    // The cast result is used without a test: this relies on slot 0 holding a surface, which
    // DoSetRenderTarget upholds by refusing null there.
    const D3DSURFACE_DESC target = dynamic_cast<Surface*>(state_.renderTargets[0])->Desc();
    // The far edge may touch the target's edge: on a target 640 wide, X 600 with Width 40 passes
    // and Width 41 does not.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > target.Width
        || viewport->Y + viewport->Height > target.Height)
        return Invalid(method, "the viewport (" + std::to_string(viewport->X) + ", " + std::to_string(viewport->Y) + ", "
                                   + std::to_string(viewport->Width) + ", " + std::to_string(viewport->Height)
                                   + ") does not lie inside render target 0 of " + std::to_string(target.Width) + " x "
                                   + std::to_string(target.Height));
    // Equal depths are allowed, which puts everything at one depth. Writing the range as a negated
    // condition also refuses NaN in either value.
    if (!(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ))
        return Invalid(method, "MinZ and MaxZ must lie in 0 to 1, MinZ not above MaxZ");
    state_.viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport) return Invalid("IDirect3DDevice9::GetViewport", "pViewport is null");
    *viewport = state_.viewport;
    return D3D_OK;
}

// ---- render, texture-stage and sampler states ----

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const char* method = "IDirect3DDevice9::SetRenderState";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    return DoSetRenderState(state, value, method);
}

// The number must be known to the table before it is used as an index into renderStates. The value
// itself is stored unchecked, so GetRenderState returns exactly what was set.
HRESULT Device::DoSetRenderState(DWORD state, DWORD value, const char* method)
{
    if (!FindRenderState(state)) return Invalid(method, "State " + std::to_string(state) + " is no render state");
    state_.renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    const char* method = "IDirect3DDevice9::GetRenderState";
    if (!value) return Invalid(method, "pValue is null");
    // The same lookup as in the setter, so a state can be read exactly when it can be set.
    if (!FindRenderState(state)) return Invalid(method, "State " + std::to_string(state) + " is no render state");
    *value = state_.renderStates[state];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    const char* method = "IDirect3DDevice9::SetTextureStageState";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // Both indices of the table are checked before the write: the stage against its count, the
    // type against the known stage states. The value is kept as given.
    if (stage >= D3D9Test::kTextureStageCount || !IsTextureStageState(type))
        return Invalid(method, "stage " + std::to_string(stage) + " type " + std::to_string(type) + " is no texture-stage state");
    state_.textureStageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    const char* method = "IDirect3DDevice9::GetTextureStageState";
    if (!value) return Invalid(method, "pValue is null");
    if (stage >= D3D9Test::kTextureStageCount || !IsTextureStageState(type))
        return Invalid(method, "stage " + std::to_string(stage) + " type " + std::to_string(type) + " is no texture-stage state");
    *value = state_.textureStageStates[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    const char* method = "IDirect3DDevice9::SetSamplerState";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    return DoSetSamplerState(sampler, type, value, method);
}

// Sampler numbers are not contiguous in Direct3D 9, where vertex texture samplers have numbers of
// their own well above the pixel samplers. SamplerIndex turns the number into a table index, and a
// negative result means there is no such sampler. DoSetTexture uses the same mapping, so textures
// and sampler states share an index.
HRESULT Device::DoSetSamplerState(DWORD sampler, DWORD type, DWORD value, const char* method)
{
    const int index = D3D9Test::SamplerIndex(sampler);
    if (index < 0 || !IsSamplerState(type))
        return Invalid(method, "sampler " + std::to_string(sampler) + " type " + std::to_string(type) + " is no sampler state");
    state_.samplerStates[index][type] = value;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    const char* method = "IDirect3DDevice9::GetSamplerState";
    if (!value) return Invalid(method, "pValue is null");
    const int index = D3D9Test::SamplerIndex(sampler);
    if (index < 0 || !IsSamplerState(type))
        return Invalid(method, "sampler " + std::to_string(sampler) + " type " + std::to_string(type) + " is no sampler state");
    *value = state_.samplerStates[index][type];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture)
{
    const char* method = "IDirect3DDevice9::SetTexture";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    return DoSetTexture(sampler, texture, method);
}

// Null empties the slot: it passes CheckObject, and the pool test is skipped because the cast
// yields null.
HRESULT Device::DoSetTexture(DWORD sampler, IDirect3DBaseTexture9* texture, const char* method)
{
    const int index = D3D9Test::SamplerIndex(sampler);
    if (index < 0) return Invalid(method, "sampler " + std::to_string(sampler) + " does not exist");
    if (!CheckObject(this, texture, method, "the texture")) return D3DERR_INVALIDCALL;
    // Textures in the system-memory and scratch pools can hold data but cannot be bound for
    // sampling, so they are refused here instead of at the draw.
    if (auto* resource = dynamic_cast<PoolResource*>(texture))
        if (resource->Pool() == D3DPOOL_SYSTEMMEM || resource->Pool() == D3DPOOL_SCRATCH)
            return Invalid(method, Describe(texture) + " is in system memory and cannot be sampled");
    Rebind(state_.textures[index], texture);
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture)
{
    const char* method = "IDirect3DDevice9::GetTexture";
    if (!texture) return Invalid(method, "ppTexture is null");
    *texture = nullptr;
    const int index = D3D9Test::SamplerIndex(sampler);
    if (index < 0) return Invalid(method, "sampler " + std::to_string(sampler) + " does not exist");
    // An empty slot gives null and still succeeds.
    HandOut(state_.textures[index], texture);
    return D3D_OK;
}

// ---- declaration, shaders, streams ----

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    const char* method = "IDirect3DDevice9::SetVertexDeclaration";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // A null declaration is accepted here; the lack of one is reported at the next draw, by
    // CheckDraw.
    if (!CheckObject(this, declaration, method, "the declaration")) return D3DERR_INVALIDCALL;
    Rebind(state_.declaration, declaration);
    return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    if (!declaration) return Invalid("IDirect3DDevice9::GetVertexDeclaration", "ppDecl is null");
    HandOut(state_.declaration, declaration);
    return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader)
{
    const char* method = "IDirect3DDevice9::SetVertexShader";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // Null is accepted and selects fixed-function drawing, for which CheckDraw asks for a position
    // in the declaration instead of matching shader inputs.
    if (!CheckObject(this, shader, method, "the shader")) return D3DERR_INVALIDCALL;
    DoSetVertexShader(shader);
    return D3D_OK;
}

// Performs no check of its own, so the caller must already have made sure that the shader is null
// or a live object of this device.
void Device::DoSetVertexShader(IDirect3DVertexShader9* shader) { Rebind(state_.vertexShader, shader); }

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader)
{
    if (!shader) return Invalid("IDirect3DDevice9::GetVertexShader", "ppShader is null");
    HandOut(state_.vertexShader, shader);
    return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader)
{
    const char* method = "IDirect3DDevice9::SetPixelShader";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckObject(this, shader, method, "the shader")) return D3DERR_INVALIDCALL;
    DoSetPixelShader(shader);
    return D3D_OK;
}

// As with the vertex shader, the check belongs to the caller. Changing the shader here also
// decides whether RecordDraw still attaches the active effect's values.
void Device::DoSetPixelShader(IDirect3DPixelShader9* shader) { Rebind(state_.pixelShader, shader); }

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader)
{
    if (!shader) return Invalid("IDirect3DDevice9::GetPixelShader", "ppShader is null");
    HandOut(state_.pixelShader, shader);
    return D3D_OK;
}

// Checks come before the rebinding, so a refused call leaves buffer, offset and stride unchanged
// together. The stride is not judged here: 0 is stored, and CheckDraw refuses it if the
// declaration uses the stream.
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    const char* method = "IDirect3DDevice9::SetStreamSource";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (stream >= D3D9Test::kStreamCount) return Invalid(method, "StreamNumber " + std::to_string(stream) + " is out of range");
    if (!CheckObject(this, buffer, method, "the vertex buffer")) return D3DERR_INVALIDCALL;
    if (offset % 4 != 0) return Invalid(method, "OffsetInBytes must be a multiple of 4");
    // A reference, not a copy: the three writes below must reach the device's own state.
    D3D9Test::StreamSource& source = state_.streams[stream];
    Rebind(source.buffer, buffer);
    source.offset = offset;
    source.stride = stride;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    const char* method = "IDirect3DDevice9::GetStreamSource";
    // The three outputs are checked together before any is written, so a failed call leaves them
    // untouched.
    if (!buffer || !offset || !stride) return Invalid(method, "every output is required");
    if (stream >= D3D9Test::kStreamCount) return Invalid(method, "StreamNumber is out of range");
    HandOut(state_.streams[stream].buffer, buffer);
    *offset = state_.streams[stream].offset;
    *stride = state_.streams[stream].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices)
{
    const char* method = "IDirect3DDevice9::SetIndices";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    // Only ownership and life are checked here. Whether the buffer is locked or long enough
    // depends on the draw, so CheckDraw tests that.
    if (!CheckObject(this, indices, method, "the index buffer")) return D3DERR_INVALIDCALL;
    Rebind(state_.indices, indices);
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** indices)
{
    if (!indices) return Invalid("IDirect3DDevice9::GetIndices", "ppIndexData is null");
    // Succeeds with null when no index buffer is bound; otherwise the caller owns a reference to
    // release.
    HandOut(state_.indices, indices);
    return D3D_OK;
}

} // namespace D3D9Headless
