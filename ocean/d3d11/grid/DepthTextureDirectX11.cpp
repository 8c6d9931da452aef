/*
 * Creates a square single-channel float texture that can be both drawn into and sampled, and
 * readies a context for drawing into it. The constructor makes the texture before the views that
 * refer to it and stops at the first failure, leaving the later pointers null. Begin tests only
 * the render target view; it replaces the context's render target and viewport and does not put
 * the old ones back.
 */
#include "DepthTextureDirectX11.h"

#include "d3d11/base/DeviceDirectX11.h"

namespace Marova {

DepthTextureDirectX11::DepthTextureDirectX11(ID3D11Device* device, int size) : size_(size)
{
    // A null device or a size below 1 leaves every pointer null, so Begin then does nothing.
    if (!device || size < 1) return;
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = static_cast<UINT>(size);
    description.Height = static_cast<UINT>(size);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R32_FLOAT;
    description.SampleDesc = {1, 0};
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &texture_))) return;

    D3D11_RENDER_TARGET_VIEW_DESC targetDescription = {};
    targetDescription.Format = DXGI_FORMAT_R32_FLOAT;
    targetDescription.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    targetDescription.Texture2D.MipSlice = 0;
    if (FAILED(device->CreateRenderTargetView(texture_, &targetDescription, &renderTargetView_))) return;

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
    viewDescription.Format = DXGI_FORMAT_R32_FLOAT;
    viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDescription.Texture2D.MostDetailedMip = 0;
    viewDescription.Texture2D.MipLevels = 1;
    device->CreateShaderResourceView(texture_, &viewDescription, &shaderResourceView_);
}

DepthTextureDirectX11::~DepthTextureDirectX11()
{
    SafeRelease(renderTargetView_);
    SafeRelease(texture_);
    SafeRelease(shaderResourceView_);
}

void DepthTextureDirectX11::Begin(ID3D11DeviceContext* context)
{
    if (!renderTargetView_) return;
    context->OMSetRenderTargets(1, &renderTargetView_, nullptr);
    D3D11_VIEWPORT viewport = {};
    UINT count = 1;
    context->RSGetViewports(&count, &viewport);
    // With no viewport bound the struct is still zeroed, and a depth range of 0 to 0 would flatten
    // every depth written, so the far end becomes 1.
    if (count == 0) viewport.MaxDepth = 1.0f;
    viewport.TopLeftX = 0.0f;
    viewport.TopLeftY = 0.0f;
    viewport.Width = static_cast<FLOAT>(size_);
    viewport.Height = static_cast<FLOAT>(size_);
    context->RSSetViewports(1, &viewport);
    const FLOAT far[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    context->ClearRenderTargetView(renderTargetView_, far);
}

} // namespace Marova
