#pragma once
// D3DX basics: the buffers compilers hand back, shader macros, and the
// render-to-surface helper that draws into a texture's surface.
#include <HalvaneD3D/d3dcommon.h>
#include <HalvaneD3D9/d3d9.h>

// A block of bytes; error buffers hold NUL-terminated text.
typedef ID3D10Blob ID3DXBuffer;
typedef ID3DXBuffer* LPD3DXBUFFER;

// One #define for an effect; a table ends with a pair of null pointers.
typedef D3D_SHADER_MACRO D3DXMACRO;

#define D3DX_DEFAULT static_cast<UINT>(-1)
#define D3DX_DEFAULT_NONPOW2 static_cast<UINT>(-2)
#define D3DX_FROM_FILE static_cast<UINT>(-3)

#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)

// Draws into a surface: BeginScene makes the surface the render target
// (with a depth-stencil surface of its own when asked for) and sets the
// viewport; EndScene gives the device its render target, depth-stencil
// surface and viewport back. The object holds device resources, so it takes
// part in device loss like a default-pool resource.
struct ID3DXRenderToSurface : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // viewport null covers the whole surface.
    virtual HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT EndScene(DWORD mipFilter) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXRenderToSurface() = default;
};

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat, ID3DXRenderToSurface** result);

extern const IID IID_ID3DXRenderToSurface;
