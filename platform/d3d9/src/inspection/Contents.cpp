/*
 * Copies the bytes of buffers, texture levels and surfaces out of their memory, and writes a level
 * back, without going through Lock and Unlock. Each function first casts the interface to the
 * class behind it; null or a foreign object fails the cast and gives an empty, zero or false
 * result, or no write.
 */
#include <HalvaneD3D9Test/Contents.h>

#include "device/Formats.h"
#include "device/Resources.h"

namespace D3D9Test {

namespace {

D3D9Headless::Texture* TextureOf(IDirect3DTexture9* texture) { return dynamic_cast<D3D9Headless::Texture*>(texture); }

} // namespace

std::vector<unsigned char> ReadBuffer(IDirect3DVertexBuffer9* buffer)
{
    // Needs no Destroyed check, because BufferObject drops its bytes in OnDestroy and the copy is
    // then empty.
    auto* impl = dynamic_cast<D3D9Headless::VertexBuffer*>(buffer);
    return impl ? impl->Bytes() : std::vector<unsigned char>();
}

std::vector<unsigned char> ReadBuffer(IDirect3DIndexBuffer9* buffer)
{
    auto* impl = dynamic_cast<D3D9Headless::IndexBuffer*>(buffer);
    return impl ? impl->Bytes() : std::vector<unsigned char>();
}

std::vector<unsigned char> ReadLevel(IDirect3DTexture9* texture, UINT level)
{
    D3D9Headless::Texture* impl = TextureOf(texture);
    if (!impl || impl->Destroyed() || level >= impl->StoredLevels()) return {};
    return impl->Level(level).Tight();
}

std::vector<unsigned char> ReadSurface(IDirect3DSurface9* surface)
{
    auto* impl = dynamic_cast<D3D9Headless::Surface*>(surface);
    return impl && !impl->Destroyed() ? impl->Data().Tight() : std::vector<unsigned char>();
}

void WriteLevel(IDirect3DTexture9* texture, UINT level, const void* tightBytes)
{
    D3D9Headless::Texture* impl = TextureOf(texture);
    if (impl && !impl->Destroyed() && level < impl->StoredLevels()) impl->Level(level).WriteTight(tightBytes);
}

UINT RowPitch(IDirect3DTexture9* texture, UINT level)
{
    D3D9Headless::Texture* impl = TextureOf(texture);
    return impl && !impl->Destroyed() && level < impl->StoredLevels() ? impl->Level(level).pitch : 0;
}

UINT StoredLevels(IDirect3DTexture9* texture)
{
    D3D9Headless::Texture* impl = TextureOf(texture);
    return impl ? impl->StoredLevels() : 0;
}

bool IsLocked(IUnknown* resource)
{
    // A cast across to a sibling base, resolved at run time, so one function serves buffers,
    // textures and surfaces alike.
    auto* impl = dynamic_cast<D3D9Headless::PoolResource*>(resource);
    return impl && impl->IsLocked();
}

} // namespace D3D9Test
