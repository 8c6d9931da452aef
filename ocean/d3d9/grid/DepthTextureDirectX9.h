#pragma once
// The R32F render target into which the projected grid renders the water's
// depth for one (context, camera) pair, so that decals can be clipped
// against the water. Its texture is published only while a render-to-surface
// object exists for it, so a half-built target reads as absent. It lives in
// the default pool: Lost lets it go and Reset makes it again.
#include <HalvaneD3D9/d3dx9.h>

#include <Marova/MemObject.h>

namespace Marova {

class Camera;
class Environment;
class Stream;

class DepthTextureDirectX9 : public MemObject {
public:
    DepthTextureDirectX9(Stream* context, Camera* camera, Environment* environment, int size);
    ~DepthTextureDirectX9();

    DepthTextureDirectX9(const DepthTextureDirectX9&) = delete;
    DepthTextureDirectX9& operator=(const DepthTextureDirectX9&) = delete;

    // Makes what is missing; a texture that cannot be made leaves the entry
    // without render-to-surface object.
    void Create();
    bool HasRenderTarget() const { return renderToSurface_ != nullptr; }
    // Draws into the texture from here to EndDepthScene, with the viewport
    // given (the whole texture for null).
    HRESULT BeginDepthScene(const D3DVIEWPORT9* viewport);
    HRESULT EndDepthScene();
    // The published texture: null while the entry is lost or half built.
    IDirect3DTexture9* GetTexture() const { return published_; }
    int GetSize() const { return size_; }
    Camera* GetCamera() const { return camera_; }

    void Lost();
    void Reset(Environment* environment, int size);

private:
    HRESULT MakeTexture();

    IDirect3DSurface9* surface_ = nullptr;
    Camera* camera_;                              // not owned
    Environment* environment_;                    // not owned
    int size_;
    ID3DXRenderToSurface* renderToSurface_ = nullptr;
    IDirect3DTexture9* published_ = nullptr;      // texture_, once the render-to-surface object exists
    IDirect3DTexture9* texture_ = nullptr;
};

} // namespace Marova
