/*
 * Owns a square floating-point render target and the D3DX object that opens and closes scenes on
 * it. Create builds texture, surface and scene object in that order, and a later call resumes with
 * whichever is still null. Around a device reset, Lost must come before Reset, since Reset writes
 * new pointers over the old ones.
 */
#include "DepthTextureDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"

#include "base/LogMessage.h"

namespace Marova {

DepthTextureDirectX9::DepthTextureDirectX9(Stream*, Camera* camera, Environment* environment, int size)
    : camera_(camera), environment_(environment), size_(size)
{
    Create();
}

DepthTextureDirectX9::~DepthTextureDirectX9()
{
    ReleaseDX9(renderToSurface_);
    ReleaseDX9(texture_);
    ReleaseDX9(surface_);
    // This is a second pointer to texture_ without a reference of its own, so it is cleared and
    // not released.
    published_ = nullptr;
}

HRESULT DepthTextureDirectX9::MakeTexture()
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    if (!device) return D3DERR_INVALIDCALL;
    const UINT size = static_cast<UINT>(size_);
    return D3DXCreateTexture(device, size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &texture_);
}

void DepthTextureDirectX9::Create()
{
    if (texture_ && surface_ && renderToSurface_) return;
    if (!texture_ && FAILED(MakeTexture())) return;
    if (!surface_ && FAILED(texture_->GetSurfaceLevel(0, &surface_))) return;
    if (renderToSurface_) {
        published_ = texture_;
        return;
    }
    // D3DXCreateTexture may adjust the requested size or format to what the device supports, so
    // the scene object is made from the surface's actual description.
    D3DSURFACE_DESC desc{};
    surface_->GetDesc(&desc);
    if (FAILED(D3DXCreateRenderToSurface(GetDeviceDX9(environment_), desc.Width, desc.Height, desc.Format, FALSE,
                                         D3DFMT_UNKNOWN, &renderToSurface_))) {
        LogMessage("Failed to create depth render texture.");
        renderToSurface_ = nullptr;
        return;
    }
    published_ = texture_;
}

HRESULT DepthTextureDirectX9::BeginDepthScene(const D3DVIEWPORT9* viewport)
{
    if (!renderToSurface_ || !surface_) return D3DERR_INVALIDCALL;
    return renderToSurface_->BeginScene(surface_, viewport);
}

HRESULT DepthTextureDirectX9::EndDepthScene()
{
    return renderToSurface_ ? renderToSurface_->EndScene(0) : D3DERR_INVALIDCALL;
}

// Default-pool resources must be released before a device can be reset. The scene object survives
// and only drops its device resources until OnResetDevice.
void DepthTextureDirectX9::Lost()
{
    published_ = nullptr;
    ReleaseDX9(surface_);
    ReleaseDX9(texture_);
    if (renderToSurface_) renderToSurface_->OnLostDevice();
}

void DepthTextureDirectX9::Reset(Environment* environment, int size)
{
    environment_ = environment;
    size_ = size;
    if (FAILED(MakeTexture())) {
        LogMessage("Failed to recreate depth texture on device reset.");
        texture_ = nullptr;
        return;
    }
    texture_->GetSurfaceLevel(0, &surface_);
    if (!renderToSurface_) return;  // a half-built target stays unpublished
    if (FAILED(renderToSurface_->OnResetDevice())) {
        LogMessage("Failed to reset depth texture render surface.");
        return;
    }
    published_ = texture_;
}

} // namespace Marova
