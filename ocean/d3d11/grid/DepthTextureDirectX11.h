#pragma once
// The ocean's depth as one camera sees it, rendered by the grid's depth pass
// into a square R32_FLOAT texture for the decals: normalised device depth,
// 1 where no sea was drawn. One per device context and camera, made on
// first use; a texture that could not be made has no view, and the depth
// pass is then skipped.
#include <HalvaneD3D11/d3d11.h>

#include <Marova/MemObject.h>

namespace Marova {

class DepthTextureDirectX11 : public MemObject {
public:
    // Makes the texture and its two views, each step only when the last one
    // succeeded; nothing is logged.
    DepthTextureDirectX11(ID3D11Device* device, int size);
    ~DepthTextureDirectX11();

    DepthTextureDirectX11(const DepthTextureDirectX11&) = delete;
    DepthTextureDirectX11& operator=(const DepthTextureDirectX11&) = delete;

    ID3D11ShaderResourceView* GetView() const { return shaderResourceView_; }
    ID3D11Texture2D* GetTexture() const { return texture_; }
    int GetSize() const { return size_; }

    // Binds the texture as the only render target, without depth target, with
    // an S x S viewport keeping viewport 0's depth range, and clears it to 1.
    void Begin(ID3D11DeviceContext* context);

private:
    int size_;
    ID3D11Texture2D* texture_ = nullptr;
    ID3D11RenderTargetView* renderTargetView_ = nullptr;
    ID3D11ShaderResourceView* shaderResourceView_ = nullptr;
};

} // namespace Marova
