// D3DX texture creation: empty textures, and textures decoded from BMP, PNG,
// TGA and DDS files in memory with DevIL, converted to the texture's format
// and given a box-filtered mip chain.
#include <HalvaneD3D9/d3dx9tex.h>

#include "device/Device.h"
#include "device/Resources.h"

#include <HalvaneD3DCommon/ImageDecoder.h>

#include <vector>

namespace {

// Writes one RGBA pixel as a texel of the format.
void Store(D3DFORMAT format, const unsigned char* rgba, unsigned char* texel)
{
    // Direct3D names these formats from the high byte of a little-endian DWORD, so A8R8G8B8 lies
    // in memory as blue, green, red, alpha: RGBA 10, 20, 30, 40 is stored as 30, 20, 10, 40.
    // A8B8G8R8 already has the source's byte order. The caller lets only the formats listed here
    // through.
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        texel[0] = rgba[2];
        texel[1] = rgba[1];
        texel[2] = rgba[0];
        texel[3] = format == D3DFMT_X8R8G8B8 ? 0xff : rgba[3];
        break;
    case D3DFMT_A8B8G8R8:
        for (int c = 0; c < 4; ++c) texel[c] = rgba[c];
        break;
    case D3DFMT_L8: texel[0] = rgba[0]; break;
    case D3DFMT_A8: texel[0] = rgba[3]; break;
    default: break;
    }
}

// Values that leave the choice to the image: for a size, the decoded one; for the level count, a
// full mip chain.
bool IsDefault(UINT value) { return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE; }

} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    const char* method = "D3DXCreateTexture";
    if (texture) *texture = nullptr;
    if (D3DCommon::InjectFailure(method)) return D3DERR_OUTOFVIDEOMEMORY;
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl) return D3D9Headless::Invalid(method, "a device of this layer is required");
    // D3DX_DEFAULT is a huge unsigned number, so it must be replaced before the texture is made.
    // Sizes become 256, and levels become 0, Direct3D's request for a full chain down to 1 by 1.
    if (width == D3DX_DEFAULT) width = 256;
    if (height == D3DX_DEFAULT) height = 256;
    if (levels == D3DX_DEFAULT) levels = 0;
    return impl->MakeTexture(width, height, levels, usage, format, pool, method, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD, DWORD, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture9** texture)
{
    const char* method = "D3DXCreateTextureFromFileInMemoryEx";
    if (texture) *texture = nullptr;
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    D3D9Headless::Device* impl = D3D9Headless::DeviceImpl(device);
    if (!impl || !data || size == 0 || !texture)
        return D3D9Headless::Invalid(method, "a device of this layer, data and ppTexture are required");
    if (colorKey != 0 || info || palette)
        return D3D9Headless::Invalid(method, "colour keys, image information and palettes are not offered");
    D3DCommon::DecodedImage image;
    std::string refusal;
    // The device's largest texture size is handed to the decoder as a limit. A refusal is reported
    // with the decoder's own reason.
    if (!D3DCommon::DecodeImage(data, size, impl->Adapter().maxTextureSize, image, refusal)) {
        D3D9Headless::ReportInfo(std::string(method) + ": " + refusal);
        return D3DERR_INVALIDCALL;
    }
    // An explicit size is accepted only if it equals the image's: for a 64 by 32 image, width 64
    // with a default height passes and width 128 is refused.
    if ((!IsDefault(width) && width != image.width) || (!IsDefault(height) && height != image.height))
        return D3D9Headless::Invalid(method, "resizing the image is not offered (give D3DX_DEFAULT sizes)");
    // Alpha is tested first, so a grey image with alpha becomes A8R8G8B8; L8 is chosen only for
    // grey without alpha.
    if (format == D3DFMT_UNKNOWN) format = image.alpha ? D3DFMT_A8R8G8B8 : image.grey ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8B8G8R8 && format != D3DFMT_L8
        && format != D3DFMT_A8)
        return D3D9Headless::Invalid(method, "images are converted to 8-bit formats only");
    // Held locally until it is filled, so the caller's pointer stays null on each failure path.
    IDirect3DTexture9* made = nullptr;
    HRESULT result = impl->MakeTexture(image.width, image.height, IsDefault(levels) ? 0 : levels, usage, format, pool,
                                       method, &made);
    if (FAILED(result)) return result;
    auto* textureImpl = dynamic_cast<D3D9Headless::Texture*>(made);
    D3D9Headless::LevelData& top = textureImpl->Level(0);
    // Source pixels are packed four bytes each with no row padding: in an image 4 wide, x 1 and y
    // 2 start at byte (2 * 4 + 1) * 4 = 36. The texture's rows are located through Row instead,
    // since their pitch may differ. Widening to size_t first keeps the products from wrapping at
    // 32 bits.
    for (UINT y = 0; y < image.height; ++y)
        for (UINT x = 0; x < image.width; ++x)
            Store(format, &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4],
                  top.Row(y) + static_cast<std::size_t>(x) * top.texelBytes);
    // The lower levels are derived from level 0, so this has to follow the copy. The false asks
    // for box instead of point filtering.
    textureImpl->FilterLevels(0, false);
    *texture = made;
    return D3D_OK;
}
