/*
 * Implements the objects a device hands out: buffers, textures, surfaces, vertex declarations,
 * state blocks and shaders, with their contents in ordinary memory. A lock checks its arguments
 * and the device's state, marks the memory as locked and returns a pointer straight into it; the
 * unlock only clears the mark. A surface either owns its memory or stands for one texture level,
 * in which case it forwards locks to the texture and keeps it alive with an internal reference.
 * State blocks likewise hold internal references on what they captured. OnDestroy gives up the
 * memory and those references, while the object can still be asked what it was.
 */
#include "Resources.h"

#include "Device.h"
#include "Formats.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace D3D9Headless {

namespace {

// New memory and memory locked with D3DLOCK_DISCARD is filled with this byte, so a caller that
// counts on zeros or on the old contents gets neither.
constexpr unsigned char kUnwritten = 0xCD;

// Reports any refused combination of lock flags, not just overlaps, and returns false so that
// CheckLockFlags can report and refuse in one statement.
bool OverlapsLock(const char* method, const std::string& what)
{
    ReportError(std::string(method) + ": " + what);
    return false;
}

// Whether a lock of the resource with flags may go ahead; reports why not.
bool CheckLockFlags(const char* method, DWORD usage, DWORD flags)
{
    // Either flag is enough to be refused here, since both are only meaningful on dynamic
    // resources.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(usage & D3DUSAGE_DYNAMIC))
        return OverlapsLock(method, "D3DLOCK_DISCARD and D3DLOCK_NOOVERWRITE need a resource made with D3DUSAGE_DYNAMIC");
    if ((flags & D3DLOCK_READONLY) && (flags & D3DLOCK_DISCARD))
        return OverlapsLock(method, "D3DLOCK_READONLY and D3DLOCK_DISCARD exclude each other");
    if ((flags & D3DLOCK_READONLY) && (usage & D3DUSAGE_WRITEONLY))
        return OverlapsLock(method, "a resource made with D3DUSAGE_WRITEONLY cannot be locked for reading");
    return true;
}

// Objects for which TrackedOf finds no tracked object are passed over, here and in AddInternalOf,
// so both skip the same ones and the counts stay balanced.
void ReleaseInternalOf(IUnknown* object)
{
    if (D3DCommon::TrackedObject* tracked = TrackedOf(object)) tracked->ReleaseInternal();
}

void AddInternalOf(IUnknown* object)
{
    if (D3DCommon::TrackedObject* tracked = TrackedOf(object)) tracked->AddInternal();
}

// The one list of object slots in a device state. Holding and dropping both walk it, so a slot
// added to DeviceState has to be added here too, or its object would be neither kept alive nor
// released. An object bound in two slots is visited twice, which balances because both walks do
// the same.
template <class Visit>
void ForEachObject(const D3D9Test::DeviceState& state, Visit visit)
{
    for (IDirect3DBaseTexture9* texture : state.textures) visit(texture);
    visit(state.declaration);
    visit(state.vertexShader);
    visit(state.pixelShader);
    for (const D3D9Test::StreamSource& stream : state.streams) visit(stream.buffer);
    visit(state.indices);
    for (IDirect3DSurface9* target : state.renderTargets) visit(target);
    visit(state.depthStencil);
}

} // namespace

// ---- memory ----

void LevelData::Allocate(UINT w, UINT h, UINT texel, UINT padding)
{
    width = w;
    height = h;
    texelBytes = texel;
    // Rows are rounded up to a multiple of 16 bytes before the padding is added. A row of 5 texels
    // of 4 bytes is 20 bytes, so the pitch is 32 plus padding. Code that walks rows must step by
    // pitch, not by width times texelBytes.
    pitch = (w * texel + 15) / 16 * 16 + padding;
    bytes.assign(static_cast<std::size_t>(pitch) * h, kUnwritten);
}

// Copies row by row because the stored rows are pitch bytes apart; the result has no gaps and is
// width * texelBytes * height bytes long.
std::vector<unsigned char> LevelData::Tight() const
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * texelBytes;
    std::vector<unsigned char> tight(rowBytes * height);
    for (UINT y = 0; y < height; ++y) std::memcpy(tight.data() + y * rowBytes, Row(y), rowBytes);
    return tight;
}

// The reverse of Tight: the source must hold width * texelBytes * height bytes without gaps. The
// bytes between the end of a row and its pitch keep their values.
void LevelData::WriteTight(const void* tight)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * texelBytes;
    for (UINT y = 0; y < height; ++y)
        std::memcpy(Row(y), static_cast<const unsigned char*>(tight) + y * rowBytes, rowBytes);
}

// Each call needs a later DropReferences on a state with the same objects; the copy of a
// DeviceState by itself counts nothing.
void HoldReferences(const D3D9Test::DeviceState& state) { ForEachObject(state, AddInternalOf); }

void DropReferences(const D3D9Test::DeviceState& state) { ForEachObject(state, ReleaseInternalOf); }

// Size in bytes of one vertex element of the given type. Types not listed, D3DDECLTYPE_UNUSED
// among them, give 0, so a caller can tell them from real ones.
UINT DeclTypeBytes(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
    }
}

// ---- pool-based objects ----

bool PoolResource::LockableNow(Device* device, const char* method) const
{
    // Only default-pool resources are tied to a lost device; those of other pools can still be
    // locked.
    if (pool_ != D3DPOOL_DEFAULT || !device->IsLost()) return true;
    ReportInfo(std::string(method) + ": the device is lost; default-pool resources cannot be locked until it is reset");
    return false;
}

// An empty string means that the resource does not stand in the way of a reset. Only public
// references count, so a resource that is merely bound or captured, and thus held internally, does
// not block.
std::string PoolResource::WhyBlocksReset() const
{
    // PoolResource is a second base beside the tracked object, so reaching that one from here
    // takes a dynamic_cast across the hierarchy.
    auto* self = dynamic_cast<const D3DCommon::TrackedObject*>(this);
    if (pool_ != D3DPOOL_DEFAULT || !self || self->Destroyed() || self->PublicRefs() == 0) return "";
    return self->Describe() + " of the default pool is still referenced (Refcount: " + std::to_string(self->PublicRefs())
           + ")";
}

// ---- buffers ----

template <class Interface, class Desc>
BufferObject<Interface, Desc>::BufferObject(Device* device, D3DCommon::ObjectTracker* tracker, const char* typeName,
                                            UINT length, DWORD usage, D3DFORMAT format, DWORD fvf, D3DPOOL pool)
    : DeviceChild<Interface>(device, tracker, typeName), PoolResource(pool, usage, format), bytes_(length, kUnwritten),
      fvf_(fvf)
{
}

template <class Interface, class Desc>
D3DRESOURCETYPE BufferObject<Interface, Desc>::GetType()
{
    return std::is_same<Interface, IDirect3DVertexBuffer9>::value ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
}

template <class Interface, class Desc>
HRESULT BufferObject<Interface, Desc>::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    const std::string method = std::string(this->TypeName()) + "::Lock";
    // Cleared before any check, so that a caller who ignores the result of a failed lock finds
    // null and not a stale pointer.
    if (data) *data = nullptr;
    if (D3DCommon::InjectFailure(method.c_str())) return D3DERR_INVALIDCALL;
    if (!this->CheckAlive(method.c_str())) return D3DERR_INVALIDCALL;
    if (!data) return Invalid(method.c_str(), "ppbData is null");
    if (locked_) return Invalid(method.c_str(), this->Describe() + " is already locked");
    // The offset is tested first so that the subtraction cannot wrap below zero. With 100 bytes
    // and offset 60, 40 bytes remain and a size of 50 is refused. A size of 0 passes for every
    // offset up to and including the end.
    if (offsetToLock > bytes_.size() || (sizeToLock != 0 && sizeToLock > bytes_.size() - offsetToLock))
        return Invalid(method.c_str(), "bytes " + std::to_string(offsetToLock) + " to "
                                           + std::to_string(offsetToLock + sizeToLock) + " exceed the buffer's "
                                           + std::to_string(bytes_.size()));
    if (!CheckLockFlags(method.c_str(), Usage(), flags)) return D3DERR_INVALIDCALL;
    // Tested after the argument checks, so a wrong call on a lost device returns
    // D3DERR_INVALIDCALL and only a correct one returns D3DERR_DEVICELOST.
    if (!LockableNow(this->OwnerDevice(), method.c_str())) return D3DERR_DEVICELOST;
    // Discarding wipes the whole buffer, even when only a part of it is being locked.
    if (flags & D3DLOCK_DISCARD) std::fill(bytes_.begin(), bytes_.end(), kUnwritten);
    locked_ = true;
    *data = bytes_.data() + offsetToLock;
    this->OwnerDevice()->Log("Lock", static_cast<Interface*>(this));
    return D3D_OK;
}

template <class Interface, class Desc>
HRESULT BufferObject<Interface, Desc>::Unlock()
{
    const std::string method = std::string(this->TypeName()) + "::Unlock";
    if (!this->CheckAlive(method.c_str())) return D3DERR_INVALIDCALL;
    if (!locked_) return Invalid(method.c_str(), this->Describe() + " is not locked");
    locked_ = false;
    this->OwnerDevice()->Log("Unlock", static_cast<Interface*>(this));
    return D3D_OK;
}

// GetDesc is specialised per buffer type because the two description structures differ: only the
// vertex one has an FVF field. Both specialisations must stand before the explicit instantiations
// below.
template <>
HRESULT BufferObject<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc || !CheckAlive("IDirect3DVertexBuffer9::GetDesc")) return D3DERR_INVALIDCALL;
    *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Size(), fvf_};
    return D3D_OK;
}

template <>
HRESULT BufferObject<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc || !CheckAlive("IDirect3DIndexBuffer9::GetDesc")) return D3DERR_INVALIDCALL;
    *desc = {Format(), D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Size()};
    return D3D_OK;
}

template <class Interface, class Desc>
void* BufferObject<Interface, Desc>::Cast(REFIID iid)
{
    const IID& own = std::is_same<Interface, IDirect3DVertexBuffer9>::value ? IID_IDirect3DVertexBuffer9
                                                                             : IID_IDirect3DIndexBuffer9;
    // The cast to the interface has to happen before the pointer turns into void*, since the
    // caller reads it as that interface and the object has several bases.
    if (iid == own || iid == IID_IDirect3DResource9) return static_cast<Interface*>(this);
    return DeviceChild<Interface>::Cast(iid);
}

// The member templates are defined in this source file, so these instantiations are what other
// files link against. A further buffer type needs its own line here.
template class BufferObject<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class BufferObject<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// ---- textures ----

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                 UINT rowPadding)
    : DeviceChild<IDirect3DTexture9>(device, &device->Tracker(), "IDirect3DTexture9"), PoolResource(pool, usage, format)
{
    // With D3DUSAGE_AUTOGENMIPMAP the requested count is ignored and the full chain is stored: a
    // 256 x 64 texture gets 9 levels whatever was asked for. A count of 0 also means the full
    // chain.
    const UINT count = (levels == 0 || (usage & D3DUSAGE_AUTOGENMIPMAP)) ? FullMipCount(width, height) : levels;
    levels_.resize(count);
    surfaces_.assign(count, nullptr);
    for (UINT level = 0; level < count; ++level) {
        levels_[level].Allocate(width, height, InfoOf(format).bytes, rowPadding);
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
}

// Callers see one level of an auto-generating texture although levels_ holds them all. Calls from
// outside are checked against this number; FilterLevels works on the stored levels.
UINT Texture::VisibleLevels() const
{
    return (Usage() & D3DUSAGE_AUTOGENMIPMAP) ? 1u : static_cast<UINT>(levels_.size());
}

DWORD Texture::GetLevelCount() { return CheckAlive("IDirect3DTexture9::GetLevelCount") ? VisibleLevels() : 0; }

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter)
{
    const char* method = "IDirect3DTexture9::SetAutoGenFilterType";
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)
        return Invalid(method, "only D3DTEXF_POINT and D3DTEXF_LINEAR filter sub-levels");
    // A warning only: the filter is still stored and the call succeeds.
    if (!(Usage() & D3DUSAGE_AUTOGENMIPMAP))
        ReportWarning(std::string(method) + ": " + Describe() + " was not made with D3DUSAGE_AUTOGENMIPMAP");
    autoGenFilter_ = filter;
    return D3D_OK;
}

void Texture::GenerateMipSubLevels()
{
    const char* method = "IDirect3DTexture9::GenerateMipSubLevels";
    if (!CheckAlive(method)) return;
    if (!(Usage() & D3DUSAGE_AUTOGENMIPMAP)) {
        ReportError(std::string(method) + ": " + Describe() + " was not made with D3DUSAGE_AUTOGENMIPMAP");
        return;
    }
    // Testing the top level is enough, because LockLevel lets an auto-generating texture lock no
    // other.
    if (levels_[0].locked) {
        ReportError(std::string(method) + ": " + Describe() + " is locked");
        return;
    }
    // On a lost device, a default-pool texture is skipped without a report or a log entry.
    if (OwnerDevice()->IsLost() && Pool() == D3DPOOL_DEFAULT) return;
    // Any filter other than point averages. A format that cannot be filtered is reported, yet the
    // call still reaches the log.
    if (!FilterLevels(0, autoGenFilter_ == D3DTEXF_POINT))
        ReportError(std::string(method) + ": " + FormatName(Format()) + " sub-levels cannot be filtered by this layer");
    OwnerDevice()->Log("GenerateMipSubLevels", static_cast<IDirect3DTexture9*>(this));
}

// Fills each level below first from the one directly above it, so the levels must be processed
// from large to small. Returns false, with nothing changed, for formats whose channels are neither
// bytes nor floats.
bool Texture::FilterLevels(UINT first, bool point)
{
    const FormatInfo& info = InfoOf(Format());
    if (info.kind != FormatKind::Unorm8 && info.kind != FormatKind::Float32) return false;
    // Derived from the texel size, not from the format table: 16 bytes of floats are 4 channels,
    // and the unused byte of X8R8G8B8 is filtered like the others.
    const UINT channels = info.bytes / (info.kind == FormatKind::Float32 ? 4 : 1);
    for (UINT level = first + 1; level < levels_.size(); ++level) {
        const LevelData& upper = levels_[level - 1];
        LevelData& lower = levels_[level];
        for (UINT y = 0; y < lower.height; ++y)
            for (UINT x = 0; x < lower.width; ++x)
                for (UINT c = 0; c < channels; ++c) {
                    double sum = 0.0;
                    int samples = 0;
                    for (UINT dy = 0; dy < (point ? 1u : 2u); ++dy)
                        for (UINT dx = 0; dx < (point ? 1u : 2u); ++dx) {
                            // The clamp matters once a side has shrunk to 1: for x = 0, column 1
                            // becomes column 0 again and is counted twice, which leaves the
                            // average right. On odd sizes the last column is left out: 5 texels
                            // shrink to 2, made from columns 0 to 3.
                            const UINT sx = std::min(2 * x + dx, upper.width - 1);
                            const UINT sy = std::min(2 * y + dy, upper.height - 1);
                            const unsigned char* texel = upper.Row(sy) + static_cast<std::size_t>(sx) * info.bytes;
                            if (info.kind == FormatKind::Float32) {
                                float value;
                                std::memcpy(&value, texel + c * 4, 4);
                                sum += value;
                            } else {
                                sum += texel[c];
                            }
                            ++samples;
                        }
                    unsigned char* texel = lower.Row(y) + static_cast<std::size_t>(x) * info.bytes;
                    if (info.kind == FormatKind::Float32) {
                        const float value = static_cast<float>(sum / samples);
                        std::memcpy(texel + c * 4, &value, 4);
                    } else {
                        // Half the sample count is added to round to nearest: 1, 2, 2, 2 sum to 7,
                        // and (7 + 2) / 4 is stored as 2, where plain truncation would give 1.
                        // With a point filter samples / 2 is 0 and the byte is copied as it is.
                        texel[c] = static_cast<unsigned char>((sum + samples / 2) / samples);
                    }
                }
    }
    return true;
}

// Does no range check; level must be below the number of stored levels.
D3DSURFACE_DESC Texture::DescOf(UINT level) const
{
    return {Format(), D3DRTYPE_SURFACE, Usage(), Pool(), D3DMULTISAMPLE_NONE, 0, levels_[level].width,
            levels_[level].height};
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    const char* method = "IDirect3DTexture9::GetLevelDesc";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!desc) return Invalid(method, "pDesc is null");
    if (level >= VisibleLevels()) return Invalid(method, "level " + std::to_string(level) + " does not exist");
    *desc = DescOf(level);
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    const char* method = "IDirect3DTexture9::GetSurfaceLevel";
    if (surface) *surface = nullptr;
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!surface) return Invalid(method, "ppSurfaceLevel is null");
    if (level >= VisibleLevels()) return Invalid(method, "level " + std::to_string(level) + " does not exist");
    // There is at most one Surface per level at a time, so repeated calls return the same object
    // with one more reference. The table itself takes no reference; the surface removes its entry
    // through ForgetSurface when it is destroyed.
    if (surfaces_[level]) {
        surfaces_[level]->AddRef();
    } else {
        surfaces_[level] = new Surface(OwnerDevice(), this, level);
        OwnerDevice()->Tracker().Adopt(surfaces_[level]);
    }
    *surface = surfaces_[level];
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return LockLevel(level, locked, rect, flags, "IDirect3DTexture9::LockRect");
}

HRESULT Texture::UnlockRect(UINT level) { return UnlockLevel(level, "IDirect3DTexture9::UnlockRect"); }

// Serves both the texture's own LockRect and that of its level surfaces, so the two share one lock
// mark per level. The method argument names the call the user made, for reports and failure
// injection.
HRESULT Texture::LockLevel(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags, const char* method)
{
    if (locked) *locked = {0, nullptr};
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!locked) return Invalid(method, "pLockedRect is null");
    if (level >= VisibleLevels()) return Invalid(method, "level " + std::to_string(level) + " does not exist");
    if (Pool() == D3DPOOL_DEFAULT && !(Usage() & D3DUSAGE_DYNAMIC))
        return Invalid(method, Describe() + " is in the default pool without D3DUSAGE_DYNAMIC and cannot be locked");
    LevelData& data = levels_[level];
    if (data.locked) return Invalid(method, Describe() + " level " + std::to_string(level) + " is already locked");
    if (!CheckLockFlags(method, Usage(), flags)) return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (rect) {
        // Right and bottom are exclusive, so they may equal the level's size, while an empty or
        // reversed rectangle is refused.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(data.width)
            || rect->bottom > static_cast<LONG>(data.height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return Invalid(method, "the rectangle lies outside level " + std::to_string(level));
        if (flags & D3DLOCK_DISCARD) return Invalid(method, "D3DLOCK_DISCARD locks the whole level");
        // The pointer returned is that of the rectangle's first texel, but the pitch stays that of
        // the whole level. With pitch 32 and 4-byte texels, left 3 and top 2 give 2 * 32 + 3 * 4 =
        // 76.
        offset = static_cast<std::size_t>(rect->top) * data.pitch + static_cast<std::size_t>(rect->left) * data.texelBytes;
    }
    if (!LockableNow(OwnerDevice(), method)) return D3DERR_DEVICELOST;
    if (flags & D3DLOCK_DISCARD) std::fill(data.bytes.begin(), data.bytes.end(), kUnwritten);
    data.locked = true;
    data.lockFlags = flags;
    locked->Pitch = static_cast<INT>(data.pitch);
    locked->pBits = data.bytes.data() + offset;
    OwnerDevice()->Log("Lock", static_cast<IDirect3DTexture9*>(this));
    return D3D_OK;
}

HRESULT Texture::UnlockLevel(UINT level, const char* method)
{
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (level >= VisibleLevels() || !levels_[level].locked)
        return Invalid(method, Describe() + " level " + std::to_string(level) + " is not locked");
    levels_[level].locked = false;
    OwnerDevice()->Log("Unlock", static_cast<IDirect3DTexture9*>(this));
    return D3D_OK;
}

// Looks at all stored levels, not just the visible ones.
bool Texture::IsLocked() const
{
    for (const LevelData& level : levels_)
        if (level.locked) return true;
    return false;
}

void Texture::ForgetSurface(UINT level)
{
    if (level < surfaces_.size()) surfaces_[level] = nullptr;
}

void* Texture::Cast(REFIID iid)
{
    if (iid == IID_IDirect3DTexture9 || iid == IID_IDirect3DBaseTexture9 || iid == IID_IDirect3DResource9)
        return static_cast<IDirect3DTexture9*>(this);
    return DeviceChild<IDirect3DTexture9>::Cast(iid);
}

// Frees the texel memory but leaves surfaces_ in place, so a level surface destroyed later can
// still clear its entry.
void Texture::OnDestroy()
{
    levels_.clear();
    levels_.shrink_to_fit();
}

// ---- surfaces ----

Surface::Surface(Device* device, Texture* container, UINT level)
    : DeviceChild<IDirect3DSurface9>(device, &device->Tracker(), "IDirect3DSurface9"),
      PoolResource(container->Pool(), container->Usage(), container->Format()), container_(container), level_(level)
{
    // Keeps the texture alive for as long as the surface is; OnDestroy gives this reference back.
    container_->AddInternal();
    SetDebugName(container->DebugName().empty() ? "" : container->DebugName() + " level " + std::to_string(level));
}

Surface::Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                 D3DMULTISAMPLE_TYPE multiSample, bool lockable, UINT rowPadding)
    : DeviceChild<IDirect3DSurface9>(device, &device->Tracker(), "IDirect3DSurface9"), PoolResource(pool, usage, format),
      multiSample_(multiSample), lockable_(lockable)
{
    // Without a container the surface uses own_ for its texels. Whether container_ is null decides
    // between the two cases in every method below.
    own_.Allocate(width, height, InfoOf(format).bytes, rowPadding);
}

LevelData& Surface::Data() { return container_ ? container_->Level(level_) : own_; }

const LevelData& Surface::Data() const { return container_ ? container_->Level(level_) : own_; }

D3DSURFACE_DESC Surface::Desc() const
{
    if (container_) return container_->DescOf(level_);
    return {Format(), D3DRTYPE_SURFACE, Usage(), Pool(), multiSample_, 0, own_.width, own_.height};
}

HRESULT Surface::GetContainer(REFIID riid, void** container)
{
    const char* method = "IDirect3DSurface9::GetContainer";
    if (!container) return Invalid(method, "ppContainer is null");
    *container = nullptr;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    // A level surface answers with its texture, a surface of its own with the device. Either goes
    // through QueryInterface, so riid decides whether the request succeeds.
    if (container_) return container_->QueryInterface(riid, container);
    return OwnerDevice()->QueryInterface(riid, container);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    const char* method = "IDirect3DSurface9::GetDesc";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!desc) return Invalid(method, "pDesc is null");
    *desc = Desc();
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const char* method = "IDirect3DSurface9::LockRect";
    // Forwarded before any check here: LockLevel does its own, and a second InjectFailure for the
    // same call would count it twice.
    if (container_) return container_->LockLevel(level_, locked, rect, flags, method);
    if (locked) *locked = {0, nullptr};
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!locked) return Invalid(method, "pLockedRect is null");
    const bool renderTarget = (Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    // Only render targets and depth-stencil surfaces need the lockable flag; other surfaces pass
    // without it.
    if (renderTarget && !lockable_)
        return Invalid(method, Describe() + " is a render target or depth-stencil surface made without lockable");
    if (own_.locked) return Invalid(method, Describe() + " is already locked");
    if (rect) return Invalid(method, "surfaces of their own are locked whole by this layer (pRect null)");
    if (!LockableNow(OwnerDevice(), method)) return D3DERR_DEVICELOST;
    own_.locked = true;
    own_.lockFlags = flags;
    locked->Pitch = static_cast<INT>(own_.pitch);
    locked->pBits = own_.bytes.data();
    OwnerDevice()->Log("Lock", static_cast<IDirect3DSurface9*>(this));
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    const char* method = "IDirect3DSurface9::UnlockRect";
    if (container_) return container_->UnlockLevel(level_, method);
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!own_.locked) return Invalid(method, Describe() + " is not locked");
    own_.locked = false;
    OwnerDevice()->Log("Unlock", static_cast<IDirect3DSurface9*>(this));
    return D3D_OK;
}

std::string Surface::WhyBlocksReset() const { return PoolResource::WhyBlocksReset(); }

void* Surface::Cast(REFIID iid)
{
    if (iid == IID_IDirect3DSurface9 || iid == IID_IDirect3DResource9) return static_cast<IDirect3DSurface9*>(this);
    return DeviceChild<IDirect3DSurface9>::Cast(iid);
}

// The order matters. The texture forgets the surface first so that it cannot hand it out again,
// and the size is copied before ReleaseInternal, which may end the texture's life. With container_
// null, Data and Desc turn to own_ from then on.
void Surface::OnDestroy()
{
    own_.bytes.clear();
    own_.bytes.shrink_to_fit();
    if (container_) {
        container_->ForgetSurface(level_);
        Texture* container = container_;
        container_ = nullptr;
        // The texture may have been destroyed first and have dropped its levels, and then there is
        // no size to copy.
        if (level_ < container->StoredLevels()) {  // a destroyed surface still describes what it was
            own_.width = container->Level(level_).width;
            own_.height = container->Level(level_).height;
            own_.texelBytes = container->Level(level_).texelBytes;
        }
        container->ReleaseInternal();
    }
}

// ---- declarations, state blocks, shaders ----

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceChild<IDirect3DVertexDeclaration9>(device, &device->Tracker(), "IDirect3DVertexDeclaration9"),
      elements_(std::move(elements))
{
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    const char* method = "IDirect3DVertexDeclaration9::GetDeclaration";
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    if (!count) return Invalid(method, "pNumElements is null");
    *count = static_cast<UINT>(elements_.size() + 1);
    if (elements) {
        std::copy(elements_.begin(), elements_.end(), elements);
        elements[elements_.size()] = D3DDECL_END();
    }
    return D3D_OK;
}

void* VertexDeclaration::Cast(REFIID iid)
{
    if (iid == IID_IDirect3DVertexDeclaration9) return static_cast<IDirect3DVertexDeclaration9*>(this);
    return DeviceChild<IDirect3DVertexDeclaration9>::Cast(iid);
}

StateBlock::StateBlock(Device* device)
    : DeviceChild<IDirect3DStateBlock9>(device, &device->Tracker(), "IDirect3DStateBlock9")
{
}

HRESULT StateBlock::Capture()
{
    const char* method = "IDirect3DStateBlock9::Capture";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    CaptureNow();
    OwnerDevice()->Log("StateBlock::Capture", static_cast<IDirect3DStateBlock9*>(this));
    return D3D_OK;
}

void StateBlock::CaptureNow()
{
    D3D9Test::DeviceState captured = OwnerDevice()->State();
    // Render targets and the depth-stencil surface are not part of a state block. Clearing them
    // before HoldReferences keeps the block from holding them alive.
    std::fill(std::begin(captured.renderTargets), std::end(captured.renderTargets), nullptr);
    captured.depthStencil = nullptr;
    // The new references are taken before the old ones are dropped; otherwise an object in both
    // captures could lose its last reference in between.
    HoldReferences(captured);
    DropReferences(state_);
    state_ = captured;
}

HRESULT StateBlock::Apply()
{
    const char* method = "IDirect3DStateBlock9::Apply";
    if (D3DCommon::InjectFailure(method)) return D3DERR_INVALIDCALL;
    if (!CheckAlive(method)) return D3DERR_INVALIDCALL;
    OwnerDevice()->ApplyState(state_);
    OwnerDevice()->Log("StateBlock::Apply", static_cast<IDirect3DStateBlock9*>(this));
    return D3D_OK;
}

// Unlike a pool resource, a state block blocks the reset until it is destroyed, whatever its
// public reference count.
std::string StateBlock::WhyBlocksReset() const
{
    if (Destroyed()) return "";
    return Describe() + " is still alive (state blocks go before Reset)";
}

void* StateBlock::Cast(REFIID iid)
{
    if (iid == IID_IDirect3DStateBlock9) return static_cast<IDirect3DStateBlock9*>(this);
    return DeviceChild<IDirect3DStateBlock9>::Cast(iid);
}

void StateBlock::OnDestroy()
{
    DropReferences(state_);
    // Emptied so that nothing can release the same references a second time.
    state_ = D3D9Test::DeviceState();
}

template <class Interface>
void* ShaderObject<Interface>::Cast(REFIID iid)
{
    const IID& own = std::is_same<Interface, IDirect3DVertexShader9>::value ? IID_IDirect3DVertexShader9
                                                                             : IID_IDirect3DPixelShader9;
    if (iid == own) return static_cast<Interface*>(this);
    return DeviceChild<Interface>::Cast(iid);
}

// As with the buffers, these make the template's members available to other source files.
template class ShaderObject<IDirect3DVertexShader9>;
template class ShaderObject<IDirect3DPixelShader9>;

} // namespace D3D9Headless
