#pragma once
// One output texture of the Direct3D 11 water model as handed to the FFT
// back-ends: the CUDA and OpenCL back-ends use only the texture, the compute
// shader back-end the whole record. Shared with the plug-ins by this layout.
#include <Marova/Direct3DTypes.h>

namespace Marova {

struct FFTTextureDirectX11 {
    ID3D11Texture2D* texture;
    ID3D11Texture2D* stagingTexture;
    ID3D11ShaderResourceView* shaderResourceView;
    ID3D11UnorderedAccessView* unorderedAccessView;
};

} // namespace Marova
