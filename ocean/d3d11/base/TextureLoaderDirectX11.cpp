/*
 * Reads an image through the resource loader, creates a texture from the bytes in memory and then
 * a shader-resource view of it. LoadTextureDX11 empties the caller's LoadedTextureDX11 first and
 * leaves it filled only when both objects exist.
 */
#include "TextureLoaderDirectX11.h"

#include "DeviceDirectX11.h"

#include <HalvaneD3D11/d3dx11tex.h>

#include <Marova/ResourceLoader.h>

namespace Marova {

void LoadedTextureDX11::Release()
{
    SafeRelease(view);
    SafeRelease(texture);
}

namespace {

// A view of every level of a 2-D texture, in its own format.
ID3D11ShaderResourceView* MakeView(ID3D11Device* device, ID3D11Resource* resource)
{
    ID3D11Texture2D* texture2D = nullptr;
    // A resource that is not a 2-D texture gets no view. On success the query adds a reference,
    // which is released once the description has been read.
    if (FAILED(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture2D)))) return nullptr;
    D3D11_TEXTURE2D_DESC description;
    texture2D->GetDesc(&description);
    texture2D->Release();

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
    viewDescription.Format = description.Format;
    viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDescription.Texture2D.MostDetailedMip = 0;
    viewDescription.Texture2D.MipLevels = description.MipLevels;
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(device->CreateShaderResourceView(resource, &viewDescription, &view))) return nullptr;
    return view;
}

} // namespace

TextureLoadResult LoadTextureDX11(ResourceLoader* loader, ID3D11Device* device, const char* fileName,
                                  LoadedTextureDX11& texture)
{
    texture.Release();
    char* data = nullptr;
    unsigned int size = 0;
    // A null loader or device is reported as FileMissing too.
    if (!loader || !device || !loader->LoadResource(fileName, &data, &size, false))
        return TextureLoadResult::FileMissing;

    TextureLoadResult result = TextureLoadResult::CreationFailed;
    if (SUCCEEDED(D3DX11CreateTextureFromMemory(device, data, size, nullptr, nullptr, &texture.texture, nullptr))) {
        texture.view = MakeView(device, texture.texture);
        if (texture.view) result = TextureLoadResult::Loaded;
    }
    // The bytes are needed only while the texture is created, so they go back to the loader
    // whether or not that worked.
    loader->FreeResource(data);
    // The texture may exist without its view, and is then released here.
    if (result != TextureLoadResult::Loaded) texture.Release();
    return result;
}

} // namespace Marova
