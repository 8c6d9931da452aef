/*
 * Moves a subresource's contents between its backing store and tight byte arrays, one row at a
 * time, because stored rows lie rowPitch bytes apart while callers deal in rowBytes. Each function
 * here goes through Find, so a resource or index that it cannot resolve gives an empty result,
 * zero or false, and a write does nothing.
 */
#include <HalvaneD3D11Test/Contents.h>

#include "device/Resources.h"

namespace D3D11Test {

namespace {

D3D11Headless::Subresource* Find(ID3D11Resource* resource, UINT subresource)
{
    D3D11Headless::ResourceData* data = D3D11Headless::ResourceDataOf(resource);
    if (!data || subresource >= data->subresources.size()) return nullptr;
    return &data->subresources[subresource];
}

} // namespace

std::vector<unsigned char> ReadSubresource(ID3D11Resource* resource, UINT subresource)
{
    std::vector<unsigned char> bytes;
    D3D11Headless::Subresource* data = Find(resource, subresource);
    if (!data) return bytes;
    for (UINT row = 0; row < data->height; ++row) {
        const unsigned char* start = data->bytes.data() + static_cast<std::size_t>(row) * data->rowPitch;
        bytes.insert(bytes.end(), start, start + data->rowBytes);
    }
    return bytes;
}

void WriteSubresource(ID3D11Resource* resource, UINT subresource, const void* tightBytes)
{
    D3D11Headless::Subresource* data = Find(resource, subresource);
    if (!data) return;
    // The caller's array must hold height * rowBytes bytes. With rowBytes 16 and rowPitch 80, row
    // 1 is read from offset 16 and written at offset 80, and the padding between keeps its bytes.
    for (UINT row = 0; row < data->height; ++row)
        std::memcpy(data->bytes.data() + static_cast<std::size_t>(row) * data->rowPitch,
                    static_cast<const unsigned char*>(tightBytes) + static_cast<std::size_t>(row) * data->rowBytes, data->rowBytes);
}

UINT RowPitch(ID3D11Resource* resource, UINT subresource)
{
    D3D11Headless::Subresource* data = Find(resource, subresource);
    return data ? data->rowPitch : 0;
}

bool IsMapped(ID3D11Resource* resource, UINT subresource)
{
    D3D11Headless::Subresource* data = Find(resource, subresource);
    return data && data->mapped;
}

} // namespace D3D11Test
