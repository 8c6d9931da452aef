// Interface identifiers of the Direct3D 9 layer. The values are this layer's
// own; only their distinctness matters.
#include <HalvaneD3D9/d3dx9.h>

// Defines the interface constants that the Cast methods compare a requested IID with. They share
// every field except the second, which takes the number passed to the macro, so a new entry needs
// a number not yet in the list, or two interfaces would answer to the same request.
#define HALVANE_D3D9_IID(name, n) \
    const IID name = {0x48564c09, n, 0x0000, {0x48, 0x41, 0x4c, 0x56, 0x41, 0x4e, 0x45, 0x09}};

HALVANE_D3D9_IID(IID_IDirect3D9, 0x0001)
HALVANE_D3D9_IID(IID_IDirect3D9Ex, 0x0002)
HALVANE_D3D9_IID(IID_IDirect3DDevice9, 0x0003)
HALVANE_D3D9_IID(IID_IDirect3DDevice9Ex, 0x0004)
HALVANE_D3D9_IID(IID_IDirect3DResource9, 0x0005)
HALVANE_D3D9_IID(IID_IDirect3DBaseTexture9, 0x0006)
HALVANE_D3D9_IID(IID_IDirect3DTexture9, 0x0007)
HALVANE_D3D9_IID(IID_IDirect3DSurface9, 0x0008)
HALVANE_D3D9_IID(IID_IDirect3DVertexBuffer9, 0x0009)
HALVANE_D3D9_IID(IID_IDirect3DIndexBuffer9, 0x000a)
HALVANE_D3D9_IID(IID_IDirect3DVertexDeclaration9, 0x000b)
HALVANE_D3D9_IID(IID_IDirect3DStateBlock9, 0x000c)
HALVANE_D3D9_IID(IID_IDirect3DVertexShader9, 0x000d)
HALVANE_D3D9_IID(IID_IDirect3DPixelShader9, 0x000e)
HALVANE_D3D9_IID(IID_ID3DXEffect, 0x000f)
HALVANE_D3D9_IID(IID_ID3DXRenderToSurface, 0x0010)
