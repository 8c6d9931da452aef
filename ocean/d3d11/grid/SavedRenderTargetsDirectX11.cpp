/*
 * Copies the output bindings of a device context into a record and binds them again later,
 * dropping the record's references once the context holds its own.
 */
#include "SavedRenderTargetsDirectX11.h"

#include "d3d11/base/DeviceDirectX11.h"

namespace Marova {

void SavedRenderTargets::Save(ID3D11DeviceContext* context)
{
    Release();
    context->OMGetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, targets_, &depthStencil_);
    // The count goes in as the array's capacity and comes back as the number of viewports bound.
    viewportCount_ = D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE;
    context->RSGetViewports(&viewportCount_, viewports_);
}

void SavedRenderTargets::Restore(ID3D11DeviceContext* context)
{
    context->RSSetViewports(viewportCount_, viewports_);
    context->OMSetRenderTargets(D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT, targets_, depthStencil_);
    Release();
}

void SavedRenderTargets::Release()
{
    for (ID3D11RenderTargetView*& target : targets_) SafeRelease(target);
    SafeRelease(depthStencil_);
    viewportCount_ = 0;
}

} // namespace Marova
