#pragma once
// Contents of buffers and textures. Rows are read and written tightly packed
// (the padding of each row pitch left out).
#include <HalvaneD3D11/d3d11.h>

#include <cstring>
#include <vector>

namespace D3D11Test {

std::vector<unsigned char> ReadSubresource(ID3D11Resource* resource, UINT subresource = 0);
// Stands in for work the device does not run (a compute pass writing a texture).
void WriteSubresource(ID3D11Resource* resource, UINT subresource, const void* tightBytes);
UINT RowPitch(ID3D11Resource* resource, UINT subresource = 0);
bool IsMapped(ID3D11Resource* resource, UINT subresource = 0);

template <class T>
std::vector<T> ReadAs(ID3D11Resource* resource, UINT subresource = 0)
{
    std::vector<unsigned char> bytes = ReadSubresource(resource, subresource);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

} // namespace D3D11Test
