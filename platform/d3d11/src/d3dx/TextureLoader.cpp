// D3DX11CreateTextureFromMemory over DevIL: a BMP, PNG, TGA or DDS image
// becomes R8G8B8A8_UNORM texels, top row first, with a box-filtered mip chain.
#include <HalvaneD3D11/d3dx11tex.h>

#include "device/Device.h"

#include <HalvaneD3DCommon/ImageDecoder.h>

#include <algorithm>
#include <vector>

namespace {

// The next mip level: each texel the mean of the 2x2 block above (clamped at an odd edge).
std::vector<unsigned char> Halve(const std::vector<unsigned char>& upper, UINT width, UINT height, UINT& lowerWidth,
                                 UINT& lowerHeight)
{
    // Sides round down but stay at least 1, so a 5 by 1 level is followed by 2 by 1 and then 1 by
    // 1.
    lowerWidth = std::max(1u, width / 2);
    lowerHeight = std::max(1u, height / 2);
    std::vector<unsigned char> lower(static_cast<std::size_t>(lowerWidth) * lowerHeight * 4);
    for (UINT y = 0; y < lowerHeight; ++y)
        for (UINT x = 0; x < lowerWidth; ++x)
            for (UINT c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (UINT dy = 0; dy < 2; ++dy)
                    for (UINT dx = 0; dx < 2; ++dx) {
                        // The clamp acts when a side is 1: the single column or row is then read
                        // twice, and the divisor stays 4.
                        UINT sx = std::min(2 * x + dx, width - 1);
                        UINT sy = std::min(2 * y + dy, height - 1);
                        sum += upper[(static_cast<std::size_t>(sy) * width + sx) * 4 + c];
                    }
                // Adding 2 rounds to the nearest value: a sum of 2 gives 1, not 0. The largest
                // sum, 4 * 255 = 1020, gives 255 and fits the byte.
                lower[(static_cast<std::size_t>(y) * lowerWidth + x) * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
            }
    return lower;
}

} // namespace

HRESULT D3DX11CreateTextureFromMemory(ID3D11Device* device, LPCVOID data, SIZE_T size, D3DX11_IMAGE_LOAD_INFO* loadInfo,
                                      ID3DX11ThreadPump* pump, ID3D11Resource** texture, HRESULT* result)
{
    const char* method = "D3DX11CreateTextureFromMemory";
    // Every return goes through here, so *result, when asked for, matches the returned value.
    auto finish = [&](HRESULT outcome) {
        if (result) *result = outcome;
        return outcome;
    };
    if (texture) *texture = nullptr;
    if (D3DCommon::InjectFailure(method)) return finish(E_FAIL);
    D3D11Headless::Device* impl = D3D11Headless::DeviceImpl(device);
    if (!impl || !data || size == 0 || loadInfo || pump || !texture) {
        D3D11Headless::ReportError(std::string(method) + ": a device of this layer, data and ppTexture are required; "
                                                         "load information and thread pumps are not offered");
        return finish(E_INVALIDARG);
    }
    D3DCommon::DecodedImage image;
    std::string refusal;
    // The decoder is given the device's largest texture side as its limit. Its refusal text is
    // reported as information, and the call fails with E_FAIL.
    if (!D3DCommon::DecodeImage(data, size, impl->MaxTextureSide(), image, refusal)) {
        D3D11Headless::ReportInfo(std::string(method) + ": " + refusal);
        return finish(E_FAIL);
    }
    const UINT width = image.width;
    const UINT height = image.height;
    std::vector<std::vector<unsigned char>> levels{std::move(image.rgba)};
    std::vector<D3D11_SUBRESOURCE_DATA> initial;
    UINT levelWidth = width;
    UINT levelHeight = height;
    // Builds the chain down to 1 by 1: a 4 by 2 image gives 4x2, 2x1 and 1x1, three levels. Halve
    // never returns a side of 0, so the loop ends.
    while (true) {
        // The row pitch is in bytes, four for each texel, without padding.
        initial.push_back({levels.back().data(), levelWidth * 4, 0});
        if (levelWidth == 1 && levelHeight == 1) break;
        UINT nextWidth, nextHeight;
        levels.push_back(Halve(levels.back(), levelWidth, levelHeight, nextWidth, nextHeight));
        levelWidth = nextWidth;
        levelHeight = nextHeight;
    }
    // The pointers are set again once levels has stopped growing, since growth moves its elements.
    // levels must outlive the MakeTexture2D call that reads them.
    for (std::size_t i = 0; i < initial.size(); ++i) initial[i].pSysMem = levels[i].data();
    // The mip count must equal the number of entries in initial, which are ordered from the
    // largest level down.
    D3D11_TEXTURE2D_DESC desc{width, height, static_cast<UINT>(levels.size()), 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0},
                              D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    ID3D11Texture2D* created = nullptr;
    HRESULT outcome = impl->MakeTexture2D(&desc, initial.data(), &created);
    if (FAILED(outcome)) return finish(outcome);
    *texture = created;
    return finish(S_OK);
}
