// ID3DXRenderToSurface: draws into a surface between its BeginScene and
// EndScene, giving the device its render target, depth-stencil surface and
// viewport back afterwards.
#include <HalvaneD3D9/d3dx9core.h>
#include <HalvaneD3D9Test/EffectValues.h>

#include "device/Device.h"
#include "device/Formats.h"
#include "device/Resources.h"

namespace D3D9Headless {

namespace {

// Brackets drawing into a caller's surface. BeginScene saves the device's bindings, binds the
// surface with this object's own depth buffer and starts the device scene; EndScene ends it and
// puts the bindings back. The object is also either lost or usable: while lost it has no depth
// buffer and refuses BeginScene, and OnResetDevice brings it back.
class RenderToSurface final : public DeviceChild<ID3DXRenderToSurface>, public ResetBlocker {
public:
    RenderToSurface(Device* device, UINT width, UINT height, D3DFORMAT format, bool depthStencil,
                    D3DFORMAT depthStencilFormat)
        : DeviceChild<ID3DXRenderToSurface>(device, &device->Tracker(), "ID3DXRenderToSurface"), width_(width),
          height_(height), format_(format), wantsDepth_(depthStencil), depthFormat_(depthStencilFormat)
    {
    }

    // Shared by creation and OnResetDevice. Without a wanted depth buffer it succeeds and leaves
    // depth_ null. It overwrites depth_ without releasing it, so callers must make sure none is
    // held.
    HRESULT MakeDepth()
    {
        if (!wantsDepth_) return D3D_OK;
        return OwnerDevice()->MakeSurface(width_, height_, depthFormat_, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                          D3DMULTISAMPLE_NONE, false, "D3DXCreateRenderToSurface", &depth_);
    }

    HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) override
    {
        const char* method = "ID3DXRenderToSurface::BeginScene";
        if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
        if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
        if (lost_) return Invalid(method, Describe() + " is lost (OnLostDevice without OnResetDevice)");
        if (inScene_) return Invalid(method, "a scene of this object is already begun");
        // The cast also turns a null surface into a null target, so one test covers null, foreign
        // surfaces and those of another device.
        auto* target = dynamic_cast<Surface*>(surface);
        if (!target || DeviceOf(surface) != OwnerDevice() || !target->CheckAlive(method))
            return Invalid(method, "the surface is not a surface of this device");
        const D3DSURFACE_DESC desc = target->Desc();
        // The match must be exact, since the depth buffer was made for this size: an object of 256
        // by 256 refuses a surface of 256 by 128.
        if (desc.Width != width_ || desc.Height != height_ || desc.Format != format_)
            return Invalid(method, "the surface differs from the object's size or format");
        Device* device = OwnerDevice();
        // Direct3D 9 scenes do not nest, and this object starts one of its own below.
        if (device->InScene()) return Invalid(method, "the device's own scene must end first");
        saved_ = device->State();
        savedTarget_ = saved_.renderTargets[0];
        savedDepth_ = saved_.depthStencil;
        // Binding the new surfaces makes the device let go of the old ones, so internal references
        // keep those alive until Restore has bound them again. Either may be null.
        for (IDirect3DSurface9* held : {savedTarget_, savedDepth_})
            if (held) TrackedOf(held)->AddInternal();
        HRESULT result = device->DoSetRenderTarget(0, surface, method);
        // A null depth_ is bound as well, so an object made without depth draws with no depth
        // buffer and not with the one the application had set.
        if (SUCCEEDED(result)) result = device->DoSetDepthStencil(depth_, method);
        // The viewport goes after the target because setting render target 0 in Direct3D 9 resets
        // the viewport to the whole surface. A null viewport therefore leaves the full surface in
        // use.
        if (SUCCEEDED(result) && viewport) result = device->DoSetViewport(viewport, method);
        if (SUCCEEDED(result)) result = device->DoBeginScene(method);
        if (FAILED(result)) {
            // Any failed step undoes the earlier ones and drops the internal references. inScene_
            // is still false, so the caller may simply try BeginScene again.
            Restore();
            return result;
        }
        surface_ = target;
        inScene_ = true;
        device->Log("RenderToSurface::BeginScene", surface);
        return D3D_OK;
    }

    HRESULT EndScene(DWORD mipFilter) override
    {
        const char* method = "ID3DXRenderToSurface::EndScene";
        if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
        if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
        if (!inScene_) return Invalid(method, "EndScene without BeginScene");
        OwnerDevice()->DoEndScene(method);
        // Runs after the device scene has ended and before the mip levels are filtered, so the
        // surface is no longer the render target when its container is read.
        Restore();
        inScene_ = false;
        // Only a surface that is the top level of a container has lower levels to refill. Point
        // filtering is passed on as true; other filters, D3DX_DEFAULT among them, give false.
        if (mipFilter != 0 && mipFilter != D3DX_FILTER_NONE && surface_->Container() && surface_->LevelIndex() == 0)
            surface_->Container()->FilterLevels(0, mipFilter == D3DX_FILTER_POINT);
        OwnerDevice()->Log("RenderToSurface::EndScene", static_cast<IDirect3DSurface9*>(surface_));
        surface_ = nullptr;
        return D3D_OK;
    }

    HRESULT OnLostDevice() override
    {
        const char* method = "ID3DXRenderToSurface::OnLostDevice";
        if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
        if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
        // Restore still has to rebind the saved surfaces, so the bracket must be closed before the
        // object can be lost.
        if (inScene_) return Invalid(method, "a scene of this object is still begun");
        // Direct3D 9 cannot Reset while default-pool resources exist, so the depth buffer is given
        // up here. A second call finds it null and succeeds again.
        if (depth_) depth_->Release();
        depth_ = nullptr;
        lost_ = true;
        return D3D_OK;
    }

    HRESULT OnResetDevice() override
    {
        const char* method = "ID3DXRenderToSurface::OnResetDevice";
        if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
        if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
        if (OwnerDevice()->IsLost()) return Invalid(method, "the device is still lost (Reset goes first)");
        // An object that was not lost still holds its depth buffer; returning early keeps
        // MakeDepth from overwriting that reference.
        if (!lost_) return D3D_OK;
        HRESULT result = MakeDepth();
        // After a failure the object stays lost, so BeginScene keeps refusing and OnResetDevice
        // can be called again.
        if (SUCCEEDED(result)) lost_ = false;
        return result;
    }

    std::string WhyBlocksReset() const override
    {
        // An empty string means no objection. Objects without a depth buffer still block until
        // OnLostDevice is called; devices of the Ex kind are never blocked.
        if (Destroyed() || lost_ || OwnerDevice()->IsEx()) return "";
        return Describe() + " is not lost (OnLostDevice goes before Reset)";
    }

    bool IsLost() const { return lost_; }

protected:
    void* Cast(REFIID iid) override
    {
        if (iid == IID_ID3DXRenderToSurface) return static_cast<ID3DXRenderToSurface*>(this);
        return DeviceChild<ID3DXRenderToSurface>::Cast(iid);
    }

    void OnDestroy() override
    {
        if (inScene_) Restore();
        if (depth_) depth_->Release();
        depth_ = nullptr;
    }

private:
    // Serves EndScene, a failed BeginScene and destruction inside a bracket. The viewport is set
    // last because rebinding the target resets it, and the internal references are dropped only
    // after the device holds the surfaces again.
    void Restore()
    {
        Device* device = OwnerDevice();
        device->DoSetRenderTarget(0, savedTarget_, "ID3DXRenderToSurface::EndScene");
        device->DoSetDepthStencil(savedDepth_, "ID3DXRenderToSurface::EndScene");
        device->DoSetViewport(&saved_.viewport, "ID3DXRenderToSurface::EndScene");
        for (IDirect3DSurface9* held : {savedTarget_, savedDepth_})
            if (held) TrackedOf(held)->ReleaseInternal();
        savedTarget_ = savedDepth_ = nullptr;
    }

    UINT width_;
    UINT height_;
    D3DFORMAT format_;
    bool wantsDepth_;
    D3DFORMAT depthFormat_;
    IDirect3DSurface9* depth_ = nullptr;  // a reference
    bool lost_ = false;
    bool inScene_ = false;
    Surface* surface_ = nullptr;
    D3D9Test::DeviceState saved_;
    IDirect3DSurface9* savedTarget_ = nullptr;  // internal references while begun
    IDirect3DSurface9* savedDepth_ = nullptr;
};

} // namespace

} // namespace D3D9Headless

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToSurface** result)
{
    const char* method = "D3DXCreateRenderToSurface";
    if (result) *result = nullptr;
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl || !result) return D3D9Headless::Invalid(method, "a device of this layer and ppRenderToSurface are required");
    if (width == 0 || height == 0 || !D3D9Headless::IsTextureFormat(format))
        return D3D9Headless::Invalid(method, "the size must not be 0 and the format must be a texture format");
    auto* made = new D3D9Headless::RenderToSurface(impl, width, height, format, depthStencil != FALSE, depthStencilFormat);
    // The object is adopted before MakeDepth can fail, so the error path gives it up with an
    // ordinary Release. The caller's pointer was cleared at the start and stays null on failure.
    impl->Tracker().Adopt(made);
    HRESULT outcome = made->MakeDepth();
    if (FAILED(outcome)) {
        made->Release();
        return outcome;
    }
    *result = made;
    return D3D_OK;
}

namespace D3D9Test {

bool IsLost(ID3DXRenderToSurface* renderToSurface)
{
    // A null pointer or another implementation fails the cast and counts as not lost.
    auto* impl = dynamic_cast<D3D9Headless::RenderToSurface*>(renderToSurface);
    return impl && impl->IsLost();
}

} // namespace D3D9Test
