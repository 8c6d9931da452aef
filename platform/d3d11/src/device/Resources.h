#pragma once
// Buffers and 2-D textures kept in memory, one byte array per subresource.
// Texture rows are RowPitch apart, and RowPitch is padded beyond the row's
// bytes (DeviceOptions::rowPitchPadding). Memory nobody wrote holds 0xCD.
#include "DeviceChild.h"

#include <vector>

namespace D3D11Headless {

constexpr unsigned char kUnwrittenByte = 0xCD;

struct Subresource {
    std::vector<unsigned char> bytes;
    UINT width = 0;     // texels (buffers: bytes)
    UINT height = 1;    // rows
    UINT rowBytes = 0;  // bytes of one row's texels
    UINT rowPitch = 0;
    bool mapped = false;
    D3D11_MAP mapType = D3D11_MAP_READ;
};

class ResourceData {
public:
    virtual ~ResourceData() = default;
    virtual ID3D11Resource* AsResource() = 0;

    D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    D3D11_USAGE usage = D3D11_USAGE_DEFAULT;
    UINT bindFlags = 0;
    UINT cpuAccessFlags = 0;
    UINT miscFlags = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;  // textures
    UINT mipLevels = 1;
    UINT arraySize = 1;
    UINT structureStride = 0;  // buffers
    std::vector<Subresource> subresources;

    bool AnyMapped() const;
    D3DCommon::TrackedObject& Tracked() { return *TrackedOf(AsResource()); }
};

// The data behind a resource of this layer; null for null or foreign objects.
ResourceData* ResourceDataOf(ID3D11Resource* resource);

class Buffer final : public DeviceChild<ID3D11Buffer>, public ResourceData {
public:
    Buffer(Device* device, const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData);

    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_BUFFER_DESC* desc) override;
    ID3D11Resource* AsResource() override { return this; }

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    D3D11_BUFFER_DESC desc_;
};

class Texture2D final : public DeviceChild<ID3D11Texture2D>, public ResourceData {
public:
    // desc.MipLevels must already be resolved (no 0).
    Texture2D(Device* device, const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initialData,
              UINT rowPitchPadding);

    void GetType(D3D11_RESOURCE_DIMENSION* dimension) override;
    void GetDesc(D3D11_TEXTURE2D_DESC* desc) override;
    ID3D11Resource* AsResource() override { return this; }
    const D3D11_TEXTURE2D_DESC& Desc() const { return desc_; }

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    D3D11_TEXTURE2D_DESC desc_;
};

} // namespace D3D11Headless
