#pragma once
// The resources of a device, kept in memory: vertex and index buffers,
// textures with their levels, surfaces (levels of textures, or surfaces of
// their own: render targets, depth-stencil and off-screen plain surfaces),
// vertex declarations, state blocks and shader objects.
#include "DeviceChild.h"

#include <HalvaneD3D9Test/State.h>
#include <HalvaneFX/ShaderCode.h>

#include <vector>

namespace D3D9Headless {

// One level of a texture or a surface of its own: rows RowPitch apart.
struct LevelData {
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    UINT texelBytes = 0;
    std::vector<unsigned char> bytes;
    bool locked = false;
    DWORD lockFlags = 0;

    void Allocate(UINT w, UINT h, UINT texel, UINT padding);
    unsigned char* Row(UINT y) { return bytes.data() + static_cast<std::size_t>(y) * pitch; }
    const unsigned char* Row(UINT y) const { return bytes.data() + static_cast<std::size_t>(y) * pitch; }
    std::vector<unsigned char> Tight() const;
    void WriteTight(const void* tight);
};

// What pool-based objects share: their creation description and whether the
// device made them for itself (the back buffer and its depth-stencil surface).
class PoolResource : public ResetBlocker {
public:
    PoolResource(D3DPOOL pool, DWORD usage, D3DFORMAT format) : pool_(pool), usage_(usage), format_(format) {}

    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    D3DFORMAT Format() const { return format_; }
    bool DeviceOwned() const { return deviceOwned_; }
    void SetDeviceOwned() { deviceOwned_ = true; }
    // False (with an info message) when the device is lost and the resource
    // is in the default pool.
    bool LockableNow(Device* device, const char* method) const;
    std::string WhyBlocksReset() const override;
    virtual bool IsLocked() const = 0;

private:
    D3DPOOL pool_;
    DWORD usage_;
    D3DFORMAT format_;
    bool deviceOwned_ = false;
};

template <class Interface, class Desc>
class BufferObject final : public DeviceChild<Interface>, public PoolResource {
public:
    BufferObject(Device* device, D3DCommon::ObjectTracker* tracker, const char* typeName, UINT length, DWORD usage,
                 D3DFORMAT format, DWORD fvf, D3DPOOL pool);

    D3DRESOURCETYPE GetType() override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(Desc* desc) override;

    bool IsLocked() const override { return locked_; }
    UINT Size() const { return static_cast<UINT>(bytes_.size()); }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override { bytes_.clear(); }

private:
    std::vector<unsigned char> bytes_;
    DWORD fvf_;
    bool locked_ = false;
};

using VertexBuffer = BufferObject<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using IndexBuffer = BufferObject<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

class Surface;

class Texture final : public DeviceChild<IDirect3DTexture9>, public PoolResource {
public:
    // levels 0: the full chain. An automatically mipmapped texture keeps its
    // sub-levels hidden (GetLevelCount gives 1).
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
            UINT rowPadding);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autoGenFilter_; }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    bool IsLocked() const override;
    UINT VisibleLevels() const;
    UINT StoredLevels() const { return static_cast<UINT>(levels_.size()); }
    LevelData& Level(UINT level) { return levels_[level]; }
    const LevelData& Level(UINT level) const { return levels_[level]; }
    // Lock and unlock of one level, shared with its surface; method names the caller.
    HRESULT LockLevel(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags, const char* method);
    HRESULT UnlockLevel(UINT level, const char* method);
    // Fills the levels below first from first with a box filter (a point
    // filter when point is set); false for formats the filter does not know.
    bool FilterLevels(UINT first, bool point);
    void ForgetSurface(UINT level);
    D3DSURFACE_DESC DescOf(UINT level) const;

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    std::vector<LevelData> levels_;
    std::vector<Surface*> surfaces_;  // made on request; each holds the texture
    D3DTEXTUREFILTERTYPE autoGenFilter_ = D3DTEXF_LINEAR;
};

class Surface final : public DeviceChild<IDirect3DSurface9>, public PoolResource {
public:
    // A level of a texture; it keeps the texture alive.
    Surface(Device* device, Texture* container, UINT level);
    // A surface of its own.
    Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
            D3DMULTISAMPLE_TYPE multiSample, bool lockable, UINT rowPadding);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    bool IsLocked() const override { return Data().locked; }
    std::string WhyBlocksReset() const override;
    LevelData& Data();
    const LevelData& Data() const;
    D3DSURFACE_DESC Desc() const;
    Texture* Container() const { return container_; }
    UINT LevelIndex() const { return level_; }

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    Texture* container_ = nullptr;
    UINT level_ = 0;
    LevelData own_;
    D3DMULTISAMPLE_TYPE multiSample_ = D3DMULTISAMPLE_NONE;
    bool lockable_ = false;
};

class VertexDeclaration final : public DeviceChild<IDirect3DVertexDeclaration9> {
public:
    VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements);
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

protected:
    void* Cast(REFIID iid) override;

private:
    std::vector<D3DVERTEXELEMENT9> elements_;  // without D3DDECL_END
};

// A captured copy of the device's state (render targets excepted), holding
// internal references on what it names.
class StateBlock final : public DeviceChild<IDirect3DStateBlock9>, public ResetBlocker {
public:
    explicit StateBlock(Device* device);
    HRESULT Capture() override;
    HRESULT Apply() override;
    std::string WhyBlocksReset() const override;
    // Capture without failure injection or log (at creation).
    void CaptureNow();

protected:
    void* Cast(REFIID iid) override;
    void OnDestroy() override;

private:
    D3D9Test::DeviceState state_;
};

template <class Interface>
class ShaderObject final : public DeviceChild<Interface> {
public:
    ShaderObject(Device* device, D3DCommon::ObjectTracker* tracker, const char* typeName, HalvaneFX::ShaderCode code)
        : DeviceChild<Interface>(device, tracker, typeName), code_(std::move(code))
    {
    }
    const HalvaneFX::ShaderCode& Code() const { return code_; }

protected:
    void* Cast(REFIID iid) override;

private:
    HalvaneFX::ShaderCode code_;
};

using VertexShader = ShaderObject<IDirect3DVertexShader9>;
using PixelShader = ShaderObject<IDirect3DPixelShader9>;

// Holds internal references on every object a state names, or drops them.
void HoldReferences(const D3D9Test::DeviceState& state);
void DropReferences(const D3D9Test::DeviceState& state);

// The element's size in bytes; 0 for D3DDECLTYPE_UNUSED and unknown types.
UINT DeclTypeBytes(BYTE type);

} // namespace D3D9Headless
