#pragma once
// Textures from image files in memory (BMP, PNG, TGA, DDS, ...): a 2-D
// texture of R8G8B8A8_UNORM texels, top row first, with the full mip chain
// filtered down from the image, default usage, bound as a shader resource.
#include <HalvaneD3D11/d3d11.h>

// Loading options and thread pumps are not offered: both must be null.
struct D3DX11_IMAGE_LOAD_INFO;
struct ID3DX11ThreadPump;

HRESULT D3DX11CreateTextureFromMemory(ID3D11Device* pDevice, LPCVOID pSrcData, SIZE_T SrcDataSize,
                                      D3DX11_IMAGE_LOAD_INFO* pLoadInfo, ID3DX11ThreadPump* pPump,
                                      ID3D11Resource** ppTexture, HRESULT* pHResult);
