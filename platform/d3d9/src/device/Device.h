/*
 * Offers the device at two levels: the overridden interface methods serve the host, while the
 * other public methods serve the layer's own objects, which name the call they act for so that
 * errors carry the right name. New resources go to one tracker, bindings sit in one DeviceState,
 * and draws and commands are appended to logs that stay until they are cleared. The device starts
 * with one reference and two implicit surfaces at most, and Release takes it apart in a fixed
 * order when the last reference goes. Reset replaces the surfaces and state in place, so the
 * device pointer stays valid.
 */
#pragma once
// The headless device (normal or Ex): keeps every state and binding exactly
// as set, creates and validates resources, records draws with the state and
// effect values in force, owns every object it made (TrackedObject.h) and
// reports the ones still referenced when its last reference goes. A normal
// device can be lost (D3D9Test::LoseDevice) and is then Reset by its host.
#include "DeviceChild.h"

#include <HalvaneD3D9Test/Device.h>
#include <HalvaneD3D9Test/DrawLog.h>
#include <HalvaneFX/ShaderCode.h>

#include <atomic>
#include <memory>
#include <vector>

namespace D3D9Headless {

class Direct3D;
class Surface;

// Derives from the Ex interface for both kinds of device; ex_ decides at run time which behaviour
// applies. The class is final and its destructor private, so its lifetime runs through Release
// alone.
class Device final : public IDirect3DDevice9Ex {
public:
    // Expects a non-null direct3D and parameters whose back buffer size and format are already
    // filled in, because the surfaces are created from them without further checks here.
    Device(Direct3D* direct3D, const D3D9Test::AdapterOptions& adapter, bool ex, const D3DPRESENT_PARAMETERS& parameters);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    // The parameters are read and written: size and format fields left open come back with the
    // values used. Must be called outside a scene.
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion) override;
    // There is one swap chain with one back buffer, so both indices must be 0; the type is
    // ignored.
    HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CheckDeviceState(HWND window) override;

    // The creating methods set their out pointer to null before anything can fail, and refuse a
    // shared handle where they take one.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                              HANDLE* sharedHandle) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multiSampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD multiSampleQuality, BOOL discard, IDirect3DSurface9** surface,
                                      HANDLE* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* sharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** stateBlock) override;

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD sampler, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;

    // ---- for the layer's own objects (no failure injection) ----

    D3DCommon::ObjectTracker& Tracker() { return tracker_; }
    // Gives a reference into the device, to be used only while the device lives.
    const D3D9Test::AdapterOptions& Adapter() const { return adapter_; }
    bool IsEx() const { return ex_; }
    bool IsLost() const { return lost_; }
    // Returns false on an Ex device, which cannot be lost.
    bool Lose();
    unsigned DroppedCalls() const { return dropped_; }
    // One text for each object that stands in the way; an empty list lets a normal device go on
    // with Reset.
    std::vector<std::string> ResetBlockers();
    // A momentary reading of the atomic count; another thread may change it before the caller uses
    // it.
    ULONG PublicRefs() const { return refs_.load(); }

    // Does the checking and making for CreateTexture without failure injection. The method
    // argument is the name that errors are reported under.
    HRESULT MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        const char* method, IDirect3DTexture9** texture);
    // Shared by the three surface-creating methods. The usage decides which formats are accepted,
    // and D3DPOOL_MANAGED is refused.
    HRESULT MakeSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                        D3DMULTISAMPLE_TYPE multiSample, bool lockable, const char* method, IDirect3DSurface9** surface);
    template <class Shader>
    Shader* MakeShader(const char* typeName, const HalvaneFX::ShaderCode& code);

    const D3D9Test::DeviceState& State() const { return state_; }
    // Sets everything but the render targets and depth-stencil surface.
    void ApplyState(const D3D9Test::DeviceState& state);
    // These setters take the name of the calling method, so that an error points to the call the
    // host made and not to an internal helper.
    HRESULT DoSetRenderState(DWORD state, DWORD value, const char* method);
    HRESULT DoSetSamplerState(DWORD sampler, DWORD type, DWORD value, const char* method);
    HRESULT DoSetTexture(DWORD sampler, IDirect3DBaseTexture9* texture, const char* method);
    void DoSetVertexShader(IDirect3DVertexShader9* shader);
    void DoSetPixelShader(IDirect3DPixelShader9* shader);
    HRESULT DoSetRenderTarget(DWORD index, IDirect3DSurface9* surface, const char* method);
    HRESULT DoSetDepthStencil(IDirect3DSurface9* surface, const char* method);
    HRESULT DoSetViewport(const D3DVIEWPORT9* viewport, const char* method);
    HRESULT DoBeginScene(const char* method);
    HRESULT DoEndScene(const char* method);
    bool InScene() const { return inScene_; }

    // The effect pass whose values draws record while its shaders stay set.
    void SetActivePass(const void* effect, IDirect3DVertexShader9* vertexShader, IDirect3DPixelShader9* pixelShader,
                       std::shared_ptr<const D3D9Test::EffectValues> values);
    // Does nothing unless effect is the one that set the current pass.
    void ClearActivePass(const void* effect);

    void Log(const char* name, const void* object);
    // Both logs are returned as copies, so a list the caller took earlier is unaffected by later
    // calls or by ClearLog.
    std::vector<D3D9Test::DrawCall> DrawCalls() const { return draws_; }
    std::vector<D3D9Test::Command> Commands() const { return commands_; }
    void ClearLog();

private:
    ~Device();

    // Needs backBuffer_ and depthStencil_ to be null; a Reset therefore calls DropImplicitSurfaces
    // first.
    void CreateImplicitSurfaces(const D3DPRESENT_PARAMETERS& parameters);
    void DropImplicitSurfaces();
    void SetState(const D3D9Test::DeviceState& state);  // every binding, references moved
    // Reports the error itself when it returns false, so the caller only has to pass on the
    // failure code.
    bool CheckPool(D3DPOOL pool, const char* method) const;
    bool CheckDraw(const char* method, D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, UINT minVertex,
                   UINT maxVertex, bool indexed, UINT startIndex, INT baseVertex, UINT minIndex, UINT numVertices);
    void RecordDraw(D3D9Test::DrawCall call, const char* name);

    // Counted reference, taken in the constructor and given back in the destructor.
    Direct3D* direct3D_;
    // The device's own copy, which gives the texture size limit, the row padding and the caps.
    D3D9Test::AdapterOptions adapter_;
    bool ex_;
    // Starts at 1, the reference that belongs to whoever created the device.
    std::atomic<ULONG> refs_{1};
    // Declared ahead of the surfaces and state, and already constructed when the constructor body
    // adopts the implicit surfaces.
    D3DCommon::ObjectTracker tracker_{kLayer};
    // The parameters in force. Reset fills open fields from them and replaces them only after its
    // checks have passed.
    D3DPRESENT_PARAMETERS parameters_;
    Surface* backBuffer_ = nullptr;    // device-owned, internal reference
    Surface* depthStencil_ = nullptr;  // device-owned, internal reference
    D3D9Test::DeviceState state_;      // internal references on what it names
    // While true, Present and Reset are refused as misuse.
    bool inScene_ = false;
    // Set by Lose and cleared by a successful Reset; a refused Reset leaves it set.
    bool lost_ = false;
    unsigned dropped_ = 0;

    // Identity of the effect that set the pass. It is compared in ClearActivePass and, being a
    // void pointer, gives no access to the effect.
    const void* activeEffect_ = nullptr;
    // Held without a reference, like the pixel shader below; they must not be taken as proof that
    // the shader still exists.
    IDirect3DVertexShader9* activeVertexShader_ = nullptr;
    IDirect3DPixelShader9* activePixelShader_ = nullptr;
    // Shared and read-only: replacing the pass drops this hold but leaves the values intact for
    // other holders.
    std::shared_ptr<const D3D9Test::EffectValues> activeValues_;

    std::vector<D3D9Test::DrawCall> draws_;
    std::vector<D3D9Test::Command> commands_;
};

// The device behind an interface pointer of this layer (null for foreign ones).
Device* DeviceImpl(IDirect3DDevice9* device);

// Defined in the header because it is a template. Shader can be any type built from the device,
// its tracker, a type name and the code; the new object is tracked before it is returned. The code
// is taken as it comes, with no checks or failure injection at this point.
template <class Shader>
Shader* Device::MakeShader(const char* typeName, const HalvaneFX::ShaderCode& code)
{
    auto* shader = new Shader(this, &tracker_, typeName, code);
    tracker_.Adopt(shader);
    return shader;
}

} // namespace D3D9Headless
