#pragma once
// Contents of buffers, textures and surfaces. Texture rows are read and
// written tightly packed (the padding of each locked pitch left out); the
// hidden sub-levels of an automatically mipmapped texture can be read.
#include <HalvaneD3D9/d3d9.h>

#include <cstring>
#include <vector>

namespace D3D9Test {

std::vector<unsigned char> ReadBuffer(IDirect3DVertexBuffer9* buffer);
std::vector<unsigned char> ReadBuffer(IDirect3DIndexBuffer9* buffer);
std::vector<unsigned char> ReadLevel(IDirect3DTexture9* texture, UINT level = 0);
std::vector<unsigned char> ReadSurface(IDirect3DSurface9* surface);
// Stands in for work the device does not run (a GPU back-end writing a texture).
void WriteLevel(IDirect3DTexture9* texture, UINT level, const void* tightBytes);
UINT RowPitch(IDirect3DTexture9* texture, UINT level = 0);
// Levels held, hidden automatic sub-levels included.
UINT StoredLevels(IDirect3DTexture9* texture);
bool IsLocked(IUnknown* resource);

template <class T, class Resource>
std::vector<T> ReadAs(Resource* resource)
{
    std::vector<unsigned char> bytes = ReadBuffer(resource);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

template <class T>
std::vector<T> ReadLevelAs(IDirect3DTexture9* texture, UINT level = 0)
{
    std::vector<unsigned char> bytes = ReadLevel(texture, level);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

template <class T>
std::vector<T> ReadSurfaceAs(IDirect3DSurface9* surface)
{
    std::vector<unsigned char> bytes = ReadSurface(surface);
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

} // namespace D3D9Test
