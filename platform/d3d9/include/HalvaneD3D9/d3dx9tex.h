#pragma once
// D3DX texture creation: empty textures, and textures decoded from image
// files in memory (any format DevIL reads) with a box-filtered mip chain.
#include <HalvaneD3D9/d3dx9core.h>

struct D3DXIMAGE_INFO;
struct PALETTEENTRY;

// levels 0 or D3DX_DEFAULT: the full chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// width and height D3DX_DEFAULT (or 0): the image's size; levels
// D3DX_DEFAULT (or 0): the full chain; format D3DFMT_UNKNOWN: the image's
// own (A8R8G8B8 with alpha, X8R8G8B8 without, L8 for grey). Filters, colour
// keys, image information and palettes are not offered: pass D3DX_DEFAULT,
// 0 and null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture);
