#include "Resources.h"

#include "Device.h"
#include "Formats.h"

#include <algorithm>
#include <cstring>

namespace D3D11Headless {

bool ResourceData::AnyMapped() const
{
    return std::any_of(subresources.begin(), subresources.end(), [](const Subresource& s) { return s.mapped; });
}

ResourceData* ResourceDataOf(ID3D11Resource* resource)
{
    return resource ? dynamic_cast<ResourceData*>(resource) : nullptr;
}

Buffer::Buffer(Device* device, const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData)
    : DeviceChild<ID3D11Buffer>(device, &device->Tracker(), "ID3D11Buffer"), desc_(desc)
{
    dimension = D3D11_RESOURCE_DIMENSION_BUFFER;
    usage = desc.Usage;
    bindFlags = desc.BindFlags;
    cpuAccessFlags = desc.CPUAccessFlags;
    miscFlags = desc.MiscFlags;
    structureStride = desc.StructureByteStride;
    Subresource data;
    data.width = data.rowBytes = data.rowPitch = desc.ByteWidth;
    data.bytes.assign(desc.ByteWidth, kUnwrittenByte);
    if (initialData) std::memcpy(data.bytes.data(), initialData->pSysMem, desc.ByteWidth);
    subresources.push_back(std::move(data));
}

void Buffer::GetType(D3D11_RESOURCE_DIMENSION* out)
{
    if (out) *out = D3D11_RESOURCE_DIMENSION_BUFFER;
}

void Buffer::GetDesc(D3D11_BUFFER_DESC* out)
{
    if (out) *out = desc_;
}

void* Buffer::Cast(REFIID iid)
{
    if (iid == IID_ID3D11Resource) return static_cast<ID3D11Resource*>(this);
    if (iid == IID_ID3D11Buffer) return static_cast<ID3D11Buffer*>(this);
    return DeviceChild<ID3D11Buffer>::Cast(iid);
}

void Buffer::OnDestroy() { subresources.clear(); }

Texture2D::Texture2D(Device* device, const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
                     UINT rowPitchPadding)
    : DeviceChild<ID3D11Texture2D>(device, &device->Tracker(), "ID3D11Texture2D"), desc_(desc)
{
    dimension = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
    usage = desc.Usage;
    bindFlags = desc.BindFlags;
    cpuAccessFlags = desc.CPUAccessFlags;
    miscFlags = desc.MiscFlags;
    format = desc.Format;
    mipLevels = desc.MipLevels;
    arraySize = desc.ArraySize;
    unsigned texelBytes = InfoOf(desc.Format).bytes;
    for (UINT slice = 0; slice < desc.ArraySize; ++slice) {
        for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
            Subresource data;
            data.width = std::max(1u, desc.Width >> mip);
            data.height = std::max(1u, desc.Height >> mip);
            data.rowBytes = data.width * texelBytes;
            data.rowPitch = (data.rowBytes + 15) / 16 * 16 + rowPitchPadding;
            data.bytes.assign(static_cast<std::size_t>(data.rowPitch) * data.height, kUnwrittenByte);
            if (initialData) {
                const D3D11_SUBRESOURCE_DATA& source = initialData[slice * desc.MipLevels + mip];
                for (UINT row = 0; row < data.height; ++row)
                    std::memcpy(data.bytes.data() + static_cast<std::size_t>(row) * data.rowPitch,
                                static_cast<const unsigned char*>(source.pSysMem) + static_cast<std::size_t>(row) * source.SysMemPitch,
                                data.rowBytes);
            }
            subresources.push_back(std::move(data));
        }
    }
}

void Texture2D::GetType(D3D11_RESOURCE_DIMENSION* out)
{
    if (out) *out = D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture2D::GetDesc(D3D11_TEXTURE2D_DESC* out)
{
    if (out) *out = desc_;
}

void* Texture2D::Cast(REFIID iid)
{
    if (iid == IID_ID3D11Resource) return static_cast<ID3D11Resource*>(this);
    if (iid == IID_ID3D11Texture2D) return static_cast<ID3D11Texture2D*>(this);
    return DeviceChild<ID3D11Texture2D>::Cast(iid);
}

void Texture2D::OnDestroy() { subresources.clear(); }

} // namespace D3D11Headless
