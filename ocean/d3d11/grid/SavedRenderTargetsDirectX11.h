#pragma once
// The host's render targets, depth-stencil view and viewports, saved around
// the grid's depth pass and put back afterwards (the references the Get
// calls add are released on restore, or when the record goes).
#include <HalvaneD3D11/d3d11.h>

#include <Marova/MemObject.h>

namespace Marova {

class SavedRenderTargets : public MemObject {
public:
    SavedRenderTargets() = default;
    ~SavedRenderTargets() { Release(); }

    SavedRenderTargets(const SavedRenderTargets&) = delete;
    SavedRenderTargets& operator=(const SavedRenderTargets&) = delete;

    void Save(ID3D11DeviceContext* context);
    void Restore(ID3D11DeviceContext* context);

private:
    void Release();

    ID3D11RenderTargetView* targets_[D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    ID3D11DepthStencilView* depthStencil_ = nullptr;
    D3D11_VIEWPORT viewports_[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    UINT viewportCount_ = 0;
};

} // namespace Marova
