#pragma once
// Textures of the Direct3D 11 renderer read from image files of the ocean
// resource folder: the texture with the shader-resource view made for it
// (its format, every mip level), released together by their owner.
#include <HalvaneD3D11/d3d11.h>

namespace Marova {

class ResourceLoader;

struct LoadedTextureDX11 {
    ID3D11Resource* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;

    bool IsLoaded() const { return view != nullptr; }
    void Release();
};

enum class TextureLoadResult { Loaded, FileMissing, CreationFailed };

// Loads the file (binary) through the loader, which reports a missing file,
// and makes the texture and its view; the caller words its own failure.
// Nothing is kept on failure.
TextureLoadResult LoadTextureDX11(ResourceLoader* loader, ID3D11Device* device, const char* fileName,
                                  LoadedTextureDX11& texture);

} // namespace Marova
