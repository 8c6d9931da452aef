/*
 * Creates a device's objects in memory, holding each request to the rules of the API and of the
 * chosen feature level. A create method clears the output pointer, may fail through an injected
 * failure, checks the arguments, builds the object and has the tracker adopt it; problems are
 * reported as text and returned as E_INVALIDARG. The Make methods do the work without the injected
 * failure. State objects are shared through caches under a mutex, and a state has to be taken out
 * through ForgetState before it dies. The device keeps its immediate context through an internal
 * hold and gives it up first when its last reference goes.
 */
#include "Device.h"

#include "Context.h"
#include "Formats.h"
#include "Resources.h"
#include "Shaders.h"
#include "Views.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace D3D11Headless {

namespace {

// Reports and returns in one step, so that a failed check is a single return statement in the
// caller.
HRESULT Invalid(const char* method, const std::string& what)
{
    ReportError(std::string(method) + ": " + what);
    return E_INVALIDARG;
}

// The levels are compared from high to low, so the first match gives the limit; 10_1 takes the
// 10_0 value of 8192, and 9_1 and 9_2 fall to 2048.
UINT MaxTextureSize(D3D_FEATURE_LEVEL level)
{
    if (level >= D3D_FEATURE_LEVEL_11_0) return 16384;
    if (level >= D3D_FEATURE_LEVEL_10_0) return 8192;
    if (level >= D3D_FEATURE_LEVEL_9_3) return 4096;
    return 2048;
}

// The rules that tie usage, binding and CPU access together, shared by buffers and textures. An
// empty string means the combination is allowed. MapProblem relies on some of them later: a
// DYNAMIC resource has write access and no read access, and a STAGING one has at least one kind of
// access.
std::string CheckUsage(D3D11_USAGE usage, UINT bindFlags, UINT cpuAccess, bool hasInitialData)
{
    const UINT cpuMask = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    if (cpuAccess & ~cpuMask) return "CPUAccessFlags has unknown bits";
    switch (usage) {
    case D3D11_USAGE_DEFAULT:
        if (cpuAccess) return "DEFAULT usage allows no CPU access";
        return "";
    case D3D11_USAGE_IMMUTABLE:
        if (cpuAccess) return "IMMUTABLE usage allows no CPU access";
        if (!hasInitialData) return "IMMUTABLE resources need initial data";
        return "";
    case D3D11_USAGE_DYNAMIC:
        // An exact comparison: adding read access is refused as well as leaving out write access.
        if (cpuAccess != D3D11_CPU_ACCESS_WRITE) return "DYNAMIC usage needs CPU write access and no other";
        if (bindFlags & (D3D11_BIND_UNORDERED_ACCESS | D3D11_BIND_STREAM_OUTPUT | D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL))
            return "DYNAMIC resources cannot be written by the GPU (no render-target, depth, stream-output or unordered-access binding)";
        return "";
    case D3D11_USAGE_STAGING:
        if (bindFlags) return "STAGING resources cannot be bound";
        if (!cpuAccess) return "STAGING resources need CPU access";
        return "";
    }
    return "Usage is invalid";
}

bool DimensionMatches(D3D11_RESOURCE_DIMENSION dimension, bool bufferView)
{
    return bufferView ? dimension == D3D11_RESOURCE_DIMENSION_BUFFER : dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D;
}

// Mip range of a view: MipLevels of -1 means every level from the first.
bool ResolveMips(const ResourceData& resource, UINT first, UINT count, ViewRange& view)
{
    // Testing the first level before anything else keeps the subtraction on the next line from
    // going below zero. With 10 levels, a first of 3 and a count of -1 the view gets 7 levels.
    if (first >= resource.mipLevels) return false;
    if (count == UINT(-1)) count = resource.mipLevels - first;
    if (count == 0 || first + count > resource.mipLevels) return false;
    view.firstMip = first;
    view.mipCount = count;
    return true;
}

// Unlike ResolveMips this fills in no default count, so callers pass the number of slices they
// want; a count of 0 is refused. The range is written only on success.
bool ResolveSlices(const ResourceData& resource, UINT first, UINT count, ViewRange& view)
{
    if (count == 0 || first + count > resource.arraySize) return false;
    view.firstSlice = first;
    view.sliceCount = count;
    return true;
}

// Element range of a buffer view; elementBytes comes from the structure stride or the format.
std::string ResolveElements(const ResourceData& resource, DXGI_FORMAT format, bool raw, UINT first, UINT count,
                            ViewRange& view)
{
    // The order below decides which rule applies: a raw view is judged as raw before the
    // structured flag is looked at. MakeBuffer refuses buffers with both flags, so a raw view of a
    // structured buffer ends at the first message.
    bool structured = (resource.miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
    if (raw) {
        if (!(resource.miscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS))
            return "a raw view needs a buffer created with D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS";
        if (format != DXGI_FORMAT_R32_TYPELESS) return "a raw view needs DXGI_FORMAT_R32_TYPELESS";
        // Raw views address the buffer in 4-byte units, whatever the buffer holds.
        view.elementBytes = 4;
    } else if (structured) {
        if (format != DXGI_FORMAT_UNKNOWN) return "a view of a structured buffer needs DXGI_FORMAT_UNKNOWN";
        // The element size comes from the buffer, which is why the format must be UNKNOWN.
        // MakeBuffer has made sure the stride is not 0, so the division below is defined.
        view.elementBytes = resource.structureStride;
    } else {
        const FormatInfo& info = InfoOf(format);
        if (info.bytes == 0 || info.kind == FormatKind::Typeless || info.kind == FormatKind::Depth)
            return "a view of a typed buffer needs a typed format";
        view.elementBytes = info.bytes;
    }
    // Whole elements only: a 256-byte buffer seen through a 16-byte format has 16 elements, so
    // first 12 with count 4 fits and first 13 with count 4 does not. Formats of 0 bytes were
    // refused above, so the divisor is not 0.
    UINT available = resource.subresources[0].width / view.elementBytes;
    if (count == 0 || first + count > available)
        return "elements " + std::to_string(first) + " to " + std::to_string(first + count) + " exceed the buffer's "
               + std::to_string(available);
    view.format = format;
    view.firstElement = first;
    view.elementCount = count;
    return "";
}

// Decides whether code of this profile may run at the feature level and puts the reason into why
// if it may not; on success why is left as it was.
bool CheckProfile(const HalvaneFX::ShaderProfile& profile, D3D_FEATURE_LEVEL level, std::string& why)
{
    if (profile.major < 4) {
        why = "shader model " + std::to_string(profile.major) + " code is for Direct3D 9";
        return false;
    }
    if (level < D3D_FEATURE_LEVEL_10_0) {
        // Levels below 10_0 take only code compiled for a 9_x level. Level 9_3 accepts values up
        // to 93, and 9_2 and 9_1 accept 91, so level_9_3 code is refused on a 9_1 device. Code
        // with level9 at 0 was not built for these levels.
        unsigned allowed = level >= D3D_FEATURE_LEVEL_9_3 ? 93 : 91;
        if (profile.level9 == 0 || profile.level9 > allowed) {
            why = "feature level 9_x takes only *_4_0_level_9_x code within its level";
            return false;
        }
        return true;
    }
    // Limits in the form Model() is compared in, with 41 for shader model 4.1. Code of model 5.0
    // gives 50 and is refused at level 10_1, where the limit is 41.
    unsigned maxModel = level >= D3D_FEATURE_LEVEL_11_0 ? 50 : level >= D3D_FEATURE_LEVEL_10_1 ? 41 : 40;
    if (profile.Model() > maxModel) {
        why = "shader model " + std::to_string(profile.major) + "." + std::to_string(profile.minor)
              + " is above this feature level";
        return false;
    }
    return true;
}

// Create methods call this first, so that a failed call leaves null and not an old pointer; a null
// argument is let through because several of them allow it.
template <class Out>
void Clear(Out** out)
{
    if (out) *out = nullptr;
}

} // namespace

Device::Device(const D3D11Test::DeviceOptions& options) : options_(options)
{
    // The context starts with a public reference. It is swapped for an internal hold, taken before
    // the public one is dropped so that the context is never without any. From then on public
    // references count only what callers hold.
    immediate_ = new Context(this, D3D11_DEVICE_CONTEXT_IMMEDIATE);
    tracker_.Adopt(immediate_);
    immediate_->AddInternal();  // the device's own hold
    immediate_->ReleasePublic();
}

Device::~Device() = default;

// Gives the implementation behind an interface pointer, or null if the pointer is null or belongs
// to some other implementation of ID3D11Device.
Device* DeviceImpl(ID3D11Device* device) { return device ? dynamic_cast<Device*>(device) : nullptr; }

// Hands out the device in the COM manner: the reference is added here and the caller must release
// it. Unlike the create methods it needs a valid out pointer.
void AddDeviceReference(Device* device, ID3D11Device** out)
{
    device->AddRef();
    *out = device;
}

// A free function in front of the method, so a state can be dropped from the caches through a
// plain Device pointer.
void ForgetState(Device* device, D3DCommon::TrackedObject* state) { device->ForgetState(state); }

HRESULT Device::QueryInterface(REFIID iid, void** out)
{
    // Checked before the next line writes through the pointer; clearing it there means an
    // unsupported interface leaves null behind.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_ID3D11Device) return E_NOINTERFACE;
    // A successful query adds a reference, which the caller has to release.
    AddRef();
    *out = static_cast<ID3D11Device*>(this);
    return S_OK;
}

ULONG Device::AddRef() { return ++refs_; }

ULONG Device::Release()
{
    // The count after the decrement is kept in a local, so the decision rests on this call's own
    // result and the member is not read again.
    ULONG left = --refs_;
    if (left != 0) return left;
    // The immediate context goes first, so that what is merely bound is not a leak.
    immediate_->ReleaseInternal();
    // Runs once the immediate context has let go, so what the tracker still finds is held by
    // something else. It must come before the delete, because the tracker is a member of the
    // device.
    tracker_.ReleaseDevice("ID3D11Device");
    delete this;
    return 0;
}

// ---- resources ----

HRESULT Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer)
{
    Clear(buffer);
    // The injected failure is asked for before the arguments are looked at, so a test can make
    // even a faulty call return E_OUTOFMEMORY.
    if (D3DCommon::InjectFailure("ID3D11Device::CreateBuffer")) return E_OUTOFMEMORY;
    return MakeBuffer(desc, initialData, buffer);
}

// Checks the description from the general rules to those of each binding and flag, and builds the
// buffer only when all hold. Code that calls this directly gets the same checks as CreateBuffer
// but cannot be hit by an injected failure.
HRESULT Device::MakeBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData, ID3D11Buffer** buffer)
{
    const char* method = "ID3D11Device::CreateBuffer";
    Clear(buffer);
    if (!desc) return Invalid(method, "pDesc is null");
    if (desc->ByteWidth == 0) return Invalid(method, "ByteWidth is 0");
    std::string usage = CheckUsage(desc->Usage, desc->BindFlags, desc->CPUAccessFlags, initialData != nullptr);
    if (!usage.empty()) return Invalid(method, usage);
    if (desc->BindFlags & D3D11_BIND_DEPTH_STENCIL) return Invalid(method, "buffers cannot be depth-stencil targets");
    if (desc->MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS) return Invalid(method, "buffers have no mips to generate");
    if (desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER) {
        // An exact comparison, so a constant buffer may have no second binding of any kind.
        if (desc->BindFlags != D3D11_BIND_CONSTANT_BUFFER)
            return Invalid(method, "a constant buffer cannot have other bindings");
        // Constants are laid out in 16-byte registers and a buffer may hold 4096 of them, which is
        // the 65536 of the message. A ByteWidth of 20 is refused and 32 is accepted.
        if (desc->ByteWidth % 16 != 0 || desc->ByteWidth > D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT * 16)
            return Invalid(method, "a constant buffer's ByteWidth must be a multiple of 16 up to 65536");
    }
    bool structured = (desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
    bool raw = (desc->MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS) != 0;
    if (structured) {
        if (raw) return Invalid(method, "a structured buffer cannot allow raw views");
        // The zero test has to come before the stride is used as a divisor below. It also protects
        // the default views of structured buffers, which divide by the stride.
        if (desc->StructureByteStride == 0 || desc->StructureByteStride % 4 != 0 || desc->StructureByteStride > 2048)
            return Invalid(method, "StructureByteStride must be a multiple of 4 from 4 to 2048");
        // A stride of 12 goes with a width of 120, giving 10 elements, but not with 128, which
        // would leave a partial element.
        if (desc->ByteWidth % desc->StructureByteStride != 0)
            return Invalid(method, "ByteWidth must be a multiple of StructureByteStride");
        if (desc->BindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER))
            return Invalid(method, "a structured buffer cannot be a vertex, index or constant buffer");
    }
    if (raw && desc->ByteWidth % 4 != 0) return Invalid(method, "a buffer with raw views needs a ByteWidth multiple of 4");
    if ((structured || raw || (desc->BindFlags & D3D11_BIND_UNORDERED_ACCESS)) && options_.featureLevel < D3D_FEATURE_LEVEL_11_0)
        return Invalid(method, "structured buffers, raw views and unordered access need feature level 11_0");
    if (initialData && !initialData->pSysMem) return Invalid(method, "pInitialData->pSysMem is null");
    // A null out pointer asks only whether the description is valid: S_FALSE says it is, and
    // nothing has been created. Textures, views, layouts and states follow the same rule.
    if (!buffer) return S_FALSE;
    auto* created = new Buffer(this, *desc, initialData);
    // The tracker must know the object before the caller does, so that the device can account for
    // it when it is released.
    tracker_.Adopt(created);
    *buffer = created;
    return S_OK;
}

HRESULT Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                                ID3D11Texture2D** texture)
{
    // Cleared here as well as in MakeTexture2D, because the injected failure returns before that
    // is called.
    Clear(texture);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateTexture2D")) return E_OUTOFMEMORY;
    return MakeTexture2D(desc, initialData, texture);
}

// A public way to the limit that MakeTexture2D checks against; it depends only on the feature
// level the device was made with.
UINT Device::MaxTextureSide() const { return MaxTextureSize(options_.featureLevel); }

// Checks size, format, mips, usage and bindings in turn, then the initial data, and builds the
// texture from a description whose mip count has been settled. No object exists until everything
// has passed, so the early returns have nothing to undo.
HRESULT Device::MakeTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initialData,
                              ID3D11Texture2D** texture)
{
    const char* method = "ID3D11Device::CreateTexture2D";
    Clear(texture);
    if (!desc) return Invalid(method, "pDesc is null");
    const UINT maxSize = MaxTextureSide();
    if (desc->Width == 0 || desc->Height == 0 || desc->Width > maxSize || desc->Height > maxSize)
        return Invalid(method, "Width and Height must be 1 to " + std::to_string(maxSize) + " at this feature level");
    // This comes before the format's properties are looked up, so the tests on kind and texel size
    // below work on a format the table knows.
    if (!IsKnownFormat(desc->Format)) return Invalid(method, "Format is unknown to this layer");
    if (desc->SampleDesc.Count != 1 || desc->SampleDesc.Quality != 0)
        return Invalid(method, "only single-sampled textures are offered (SampleDesc 1, 0)");
    if (desc->ArraySize == 0 || desc->ArraySize > 2048) return Invalid(method, "ArraySize must be 1 to 2048");
    // The number of levels down to 1x1; a 256x64 texture has 9. Asking for more is an error, while
    // 0 asks for the full chain and is filled in below.
    UINT fullChain = FullMipCount(desc->Width, desc->Height);
    if (desc->MipLevels > fullChain)
        return Invalid(method, "MipLevels " + std::to_string(desc->MipLevels) + " exceeds the full chain of "
                                   + std::to_string(fullChain));
    std::string usage = CheckUsage(desc->Usage, desc->BindFlags, desc->CPUAccessFlags, initialData != nullptr);
    if (!usage.empty()) return Invalid(method, usage);
    D3D11_TEXTURE2D_DESC resolved = *desc;
    if (resolved.MipLevels == 0) resolved.MipLevels = fullChain;
    // Tested on the settled count, so a DYNAMIC texture with MipLevels 0 is refused unless it is
    // 1x1.
    if (desc->Usage == D3D11_USAGE_DYNAMIC && (resolved.MipLevels != 1 || desc->ArraySize != 1))
        return Invalid(method, "a DYNAMIC texture must have one mip level and one array slice");
    if (desc->BindFlags & (D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER | D3D11_BIND_CONSTANT_BUFFER | D3D11_BIND_STREAM_OUTPUT))
        return Invalid(method, "textures cannot be bound as vertex, index, constant or stream-output buffers");
    FormatKind kind = InfoOf(desc->Format).kind;
    // Typeless formats pass here because the view chooses the real format later;
    // CreateDepthStencilView then insists on a depth format.
    if ((desc->BindFlags & D3D11_BIND_DEPTH_STENCIL) && kind != FormatKind::Depth && kind != FormatKind::Typeless)
        return Invalid(method, "a depth-stencil texture needs a depth format");
    // To both write depth and read it in a shader, a texture has to be typeless: a depth format is
    // refused here for reading and a colour format above for depth.
    if ((desc->BindFlags & D3D11_BIND_SHADER_RESOURCE) && kind == FormatKind::Depth)
        return Invalid(method, "a depth format cannot be read as a shader resource; use a typeless format");
    if ((desc->BindFlags & D3D11_BIND_RENDER_TARGET) && !IsRenderableColor(desc->Format) && kind != FormatKind::Typeless)
        return Invalid(method, std::string(InfoOf(desc->Format).name) + " cannot be a render target");
    // Both bindings are needed, so the masked flags are compared with the pair; testing for a
    // non-zero result would accept either one alone.
    if ((desc->MiscFlags & D3D11_RESOURCE_MISC_GENERATE_MIPS)
        && (desc->BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE))
               != (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE))
        return Invalid(method, "D3D11_RESOURCE_MISC_GENERATE_MIPS needs render-target and shader-resource binding");
    if (desc->MiscFlags & (D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS | D3D11_RESOURCE_MISC_BUFFER_STRUCTURED))
        return Invalid(method, "buffer flags on a texture");
    if ((desc->BindFlags & D3D11_BIND_UNORDERED_ACCESS) && options_.featureLevel < D3D_FEATURE_LEVEL_11_0)
        return Invalid(method, "unordered access needs feature level 11_0");
    if (initialData) {
        UINT texelBytes = InfoOf(desc->Format).bytes;
        // One entry is expected per subresource, slice by slice, so the remainder by the mip count
        // is the mip level. With 4 levels, entry 6 is mip 2 of slice 1. The caller's array must
        // have mips times slices entries.
        for (UINT i = 0; i < resolved.MipLevels * desc->ArraySize; ++i) {
            // Each level halves the width, rounding down but not below 1: a width of 5 gives 5, 2,
            // 1.
            UINT width = std::max(1u, desc->Width >> (i % resolved.MipLevels));
            if (!initialData[i].pSysMem) return Invalid(method, "pInitialData[" + std::to_string(i) + "].pSysMem is null");
            // A pitch shorter than a row would make rows overlap and the last one run past the
            // caller's data. A larger pitch is fine.
            if (initialData[i].SysMemPitch < width * texelBytes)
                return Invalid(method, "pInitialData[" + std::to_string(i) + "].SysMemPitch is less than a row");
        }
    }
    if (!texture) return S_FALSE;
    // Built from the settled description, so the texture knows its real mip count and not the 0
    // the caller may have passed. The padding option widens the row pitch, so code that assumes
    // pitch equals width times texel size shows itself.
    auto* created = new Texture2D(this, resolved, initialData, options_.rowPitchPadding);
    tracker_.Adopt(created);
    *texture = created;
    return S_OK;
}

// ---- views ----

HRESULT Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                         ID3D11ShaderResourceView** view)
{
    const char* method = "ID3D11Device::CreateShaderResourceView";
    Clear(view);
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    ResourceData* data = ResourceDataOf(resource);
    // Null, a foreign object and a resource of another device all end here. The test must stay
    // ahead of the lines that use the resource's data.
    if (!data || DeviceOf(resource) != this) return Invalid(method, "pResource is null or not a resource of this device");
    if (!data->Tracked().CheckAlive("CreateShaderResourceView")) return E_INVALIDARG;
    if (!(data->bindFlags & D3D11_BIND_SHADER_RESOURCE))
        return Invalid(method, data->Tracked().Describe() + " was not created with D3D11_BIND_SHADER_RESOURCE");
    D3D11_SHADER_RESOURCE_VIEW_DESC full{};
    ViewRange range;
    bool isBuffer = data->dimension == D3D11_RESOURCE_DIMENSION_BUFFER;
    if (!desc) {
        if (isBuffer) {
            // Only a structured buffer knows its element size; for others the caller has to give a
            // format or ask for a raw view.
            if (!(data->miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED))
                return Invalid(method, "a view of a typed or raw buffer needs a description");
            full.Format = DXGI_FORMAT_UNKNOWN;
            full.ViewDimension = D3D11_SRV_DIMENSION_BUFFER;
            full.Buffer.FirstElement = 0;
            // All whole elements of the buffer: 120 bytes with a stride of 12 give 10.
            full.Buffer.NumElements = data->subresources[0].width / data->structureStride;
        } else {
            // Without a description there is no format to read the texels by, and a typeless
            // texture cannot supply one.
            if (InfoOf(data->format).kind == FormatKind::Typeless)
                return Invalid(method, "a view of a typeless texture needs a description with a format");
            full.Format = data->format;
            // An array gets a view of all its slices. This includes a cube texture, which needs a
            // description to be viewed as a cube.
            if (data->arraySize > 1) {
                full.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
                full.Texture2DArray = {0, data->mipLevels, 0, data->arraySize};
            } else {
                full.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
                full.Texture2D = {0, data->mipLevels};
            }
        }
        desc = &full;
    }
    // From here desc is only read, and full collects the values that were settled, such as the
    // real format and mip count.
    full = *desc;
    switch (desc->ViewDimension) {
    case D3D11_SRV_DIMENSION_BUFFER:
    case D3D11_SRV_DIMENSION_BUFFEREX: {
        if (!DimensionMatches(data->dimension, true)) return Invalid(method, "a buffer view of a texture");
        bool ex = desc->ViewDimension == D3D11_SRV_DIMENSION_BUFFEREX;
        // Only the extended buffer view has a flags field, so the plain one is never raw; reading
        // the field without testing ex would read the wrong union member.
        bool raw = ex && (desc->BufferEx.Flags & D3D11_BUFFEREX_SRV_FLAG_RAW);
        UINT first = ex ? desc->BufferEx.FirstElement : desc->Buffer.FirstElement;
        UINT count = ex ? desc->BufferEx.NumElements : desc->Buffer.NumElements;
        std::string problem = ResolveElements(*data, desc->Format, raw, first, count, range);
        if (!problem.empty()) return Invalid(method, problem);
        break;
    }
    case D3D11_SRV_DIMENSION_TEXTURE2D:
    case D3D11_SRV_DIMENSION_TEXTURE2DARRAY:
    case D3D11_SRV_DIMENSION_TEXTURECUBE: {
        if (!DimensionMatches(data->dimension, false)) return Invalid(method, "a texture view of a buffer");
        // UNKNOWN stands for the texture's own format. The test that follows then refuses it if
        // that format is typeless, so a typeless texture needs a real format here.
        DXGI_FORMAT format = desc->Format == DXGI_FORMAT_UNKNOWN ? data->format : desc->Format;
        if (!FormatsCompatible(data->format, format) || InfoOf(format).kind == FormatKind::Typeless)
            return Invalid(method, std::string(InfoOf(format).name) + " cannot view " + InfoOf(data->format).name);
        range.format = format;
        full.Format = format;
        bool ok;
        if (desc->ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2D) {
            // A plain 2-D view of an array texture sees its first slice only.
            ok = ResolveMips(*data, desc->Texture2D.MostDetailedMip, desc->Texture2D.MipLevels, range)
                 && ResolveSlices(*data, 0, 1, range);
            // Replaces a count of -1 with the number of levels it stood for, so the stored
            // description holds real values.
            full.Texture2D.MipLevels = range.mipCount;
        } else if (desc->ViewDimension == D3D11_SRV_DIMENSION_TEXTURE2DARRAY) {
            ok = ResolveMips(*data, desc->Texture2DArray.MostDetailedMip, desc->Texture2DArray.MipLevels, range)
                 && ResolveSlices(*data, desc->Texture2DArray.FirstArraySlice, desc->Texture2DArray.ArraySize, range);
            full.Texture2DArray.MipLevels = range.mipCount;
        } else {
            // A cube needs the cube flag and at least six slices, and the view takes the first six
            // as its faces.
            ok = (data->miscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE) && data->arraySize >= 6
                 && ResolveMips(*data, desc->TextureCube.MostDetailedMip, desc->TextureCube.MipLevels, range)
                 && ResolveSlices(*data, 0, 6, range);
            full.TextureCube.MipLevels = range.mipCount;
        }
        if (!ok) return Invalid(method, "the mip levels or array slices lie outside the texture");
        break;
    }
    default:
        return Invalid(method, "ViewDimension is not offered by this layer");
    }
    if (!view) return S_FALSE;
    auto* created = new ShaderResourceView(this, &tracker_, data, full, range);
    tracker_.Adopt(created);
    *view = created;
    return S_OK;
}

// Creates a view that shaders write through. The path is that of CreateShaderResourceView, except
// that a texture view covers exactly one mip of the first slice.
HRESULT Device::CreateUnorderedAccessView(ID3D11Resource* resource, const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                          ID3D11UnorderedAccessView** view)
{
    const char* method = "ID3D11Device::CreateUnorderedAccessView";
    Clear(view);
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    ResourceData* data = ResourceDataOf(resource);
    if (!data || DeviceOf(resource) != this) return Invalid(method, "pResource is null or not a resource of this device");
    if (!data->Tracked().CheckAlive("CreateUnorderedAccessView")) return E_INVALIDARG;
    if (!(data->bindFlags & D3D11_BIND_UNORDERED_ACCESS))
        return Invalid(method, data->Tracked().Describe() + " was not created with D3D11_BIND_UNORDERED_ACCESS");
    D3D11_UNORDERED_ACCESS_VIEW_DESC full{};
    if (!desc) {
        if (data->dimension == D3D11_RESOURCE_DIMENSION_BUFFER) {
            if (!(data->miscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED))
                return Invalid(method, "a view of a typed or raw buffer needs a description");
            full.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
            // Covers every structure in the buffer with no flags. The format stays UNKNOWN from
            // the zeroed description, as ResolveElements demands for structured buffers.
            full.Buffer = {0, data->subresources[0].width / data->structureStride, 0};
        } else {
            // A typeless texture is not refused at this point, but the format check further down
            // catches it.
            full.Format = data->format;
            full.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
            full.Texture2D.MipSlice = 0;
        }
        desc = &full;
    }
    full = *desc;
    ViewRange range;
    if (desc->ViewDimension == D3D11_UAV_DIMENSION_BUFFER) {
        if (!DimensionMatches(data->dimension, true)) return Invalid(method, "a buffer view of a texture");
        bool raw = (desc->Buffer.Flags & D3D11_BUFFER_UAV_FLAG_RAW) != 0;
        std::string problem = ResolveElements(*data, desc->Format, raw, desc->Buffer.FirstElement, desc->Buffer.NumElements, range);
        if (!problem.empty()) return Invalid(method, problem);
    } else if (desc->ViewDimension == D3D11_UAV_DIMENSION_TEXTURE2D) {
        if (!DimensionMatches(data->dimension, false)) return Invalid(method, "a texture view of a buffer");
        DXGI_FORMAT format = desc->Format == DXGI_FORMAT_UNKNOWN ? data->format : desc->Format;
        if (!FormatsCompatible(data->format, format) || InfoOf(format).kind == FormatKind::Typeless)
            return Invalid(method, std::string(InfoOf(format).name) + " cannot view " + InfoOf(data->format).name);
        if (!ResolveMips(*data, desc->Texture2D.MipSlice, 1, range) || !ResolveSlices(*data, 0, 1, range))
            return Invalid(method, "MipSlice lies outside the texture");
        // The settled format goes into both the range and the description, so the two cannot
        // disagree when the caller passed UNKNOWN.
        range.format = full.Format = format;
    } else {
        return Invalid(method, "ViewDimension is not offered by this layer");
    }
    if (!view) return S_FALSE;
    auto* created = new UnorderedAccessView(this, &tracker_, data, full, range);
    tracker_.Adopt(created);
    *view = created;
    return S_OK;
}

// Creates the view of one mip of the first slice that clears and draws write to.
// ClearRenderTargetView depends on the range being that small.
HRESULT Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                       ID3D11RenderTargetView** view)
{
    const char* method = "ID3D11Device::CreateRenderTargetView";
    Clear(view);
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    ResourceData* data = ResourceDataOf(resource);
    if (!data || DeviceOf(resource) != this) return Invalid(method, "pResource is null or not a resource of this device");
    if (!data->Tracked().CheckAlive("CreateRenderTargetView")) return E_INVALIDARG;
    if (!(data->bindFlags & D3D11_BIND_RENDER_TARGET))
        return Invalid(method, data->Tracked().Describe() + " was not created with D3D11_BIND_RENDER_TARGET");
    // Buffers can be created with the render-target flag, so they have to be turned away here and
    // not by the flag test above.
    if (data->dimension != D3D11_RESOURCE_DIMENSION_TEXTURE2D) return Invalid(method, "render targets are 2-D textures here");
    D3D11_RENDER_TARGET_VIEW_DESC full{};
    // The defaults are set first and replaced as a whole if the caller gave a description, so
    // nothing is merged field by field except an UNKNOWN format.
    full.Format = data->format;
    full.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
    if (desc) full = *desc;
    if (full.ViewDimension != D3D11_RTV_DIMENSION_TEXTURE2D) return Invalid(method, "ViewDimension is not offered by this layer");
    if (full.Format == DXGI_FORMAT_UNKNOWN) full.Format = data->format;
    // Both tests are needed: the format must fit the texture's memory and must also be one that
    // can be drawn to.
    if (!FormatsCompatible(data->format, full.Format) || !IsRenderableColor(full.Format))
        return Invalid(method, std::string(InfoOf(full.Format).name) + " cannot be a render target of " + InfoOf(data->format).name);
    ViewRange range;
    if (!ResolveMips(*data, full.Texture2D.MipSlice, 1, range) || !ResolveSlices(*data, 0, 1, range))
        return Invalid(method, "MipSlice lies outside the texture");
    range.format = full.Format;
    if (!view) return S_FALSE;
    auto* created = new RenderTargetView(this, &tracker_, data, full, range);
    tracker_.Adopt(created);
    *view = created;
    return S_OK;
}

// The depth counterpart of CreateRenderTargetView, built in the same steps, with a depth format
// required in place of a renderable colour.
HRESULT Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                       ID3D11DepthStencilView** view)
{
    const char* method = "ID3D11Device::CreateDepthStencilView";
    Clear(view);
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    ResourceData* data = ResourceDataOf(resource);
    if (!data || DeviceOf(resource) != this) return Invalid(method, "pResource is null or not a resource of this device");
    if (!data->Tracked().CheckAlive("CreateDepthStencilView")) return E_INVALIDARG;
    if (!(data->bindFlags & D3D11_BIND_DEPTH_STENCIL))
        return Invalid(method, data->Tracked().Describe() + " was not created with D3D11_BIND_DEPTH_STENCIL");
    D3D11_DEPTH_STENCIL_VIEW_DESC full{};
    full.Format = data->format;
    full.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
    if (desc) full = *desc;
    if (full.ViewDimension != D3D11_DSV_DIMENSION_TEXTURE2D) return Invalid(method, "ViewDimension is not offered by this layer");
    if (full.Format == DXGI_FORMAT_UNKNOWN) full.Format = data->format;
    // A typeless texture viewed without a description keeps its typeless format and is refused
    // here; such a texture needs a description that names the depth format.
    if (!FormatsCompatible(data->format, full.Format) || InfoOf(full.Format).kind != FormatKind::Depth)
        return Invalid(method, std::string(InfoOf(full.Format).name) + " is not a depth format of the texture");
    ViewRange range;
    if (!ResolveMips(*data, full.Texture2D.MipSlice, 1, range) || !ResolveSlices(*data, 0, 1, range))
        return Invalid(method, "MipSlice lies outside the texture");
    range.format = full.Format;
    if (!view) return S_FALSE;
    auto* created = new DepthStencilView(this, &tracker_, data, full, range);
    tracker_.Adopt(created);
    *view = created;
    return S_OK;
}

// ---- shaders and layouts ----

HRESULT Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                  SIZE_T length, ID3D11InputLayout** layout)
{
    const char* method = "ID3D11Device::CreateInputLayout";
    Clear(layout);
    if (D3DCommon::InjectFailure(method)) return E_OUTOFMEMORY;
    if (!elements || count == 0 || count > 32) return Invalid(method, "between 1 and 32 elements are needed");
    HalvaneFX::ShaderCode code;
    // The signature is the complete serialized shader code, from which only the stage, the inputs
    // and the entry point's name are used here.
    if (!signature || !HalvaneFX::DeserializeShaderCode(signature, length, code))
        return Invalid(method, "the input signature is not vertex-shader code of this layer's compiler");
    if (code.profile.stage != HalvaneFX::ShaderStage::Vertex) return Invalid(method, "the input signature is not a vertex shader's");
    std::vector<LayoutElement> resolved;
    // The place where the next appended element goes, kept for each slot because every slot is a
    // separate buffer.
    UINT nextOffset[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    for (UINT i = 0; i < count; ++i) {
        const D3D11_INPUT_ELEMENT_DESC& element = elements[i];
        std::string which = "element " + std::to_string(i);
        if (!element.SemanticName || !*element.SemanticName) return Invalid(method, which + " has no semantic name");
        const FormatInfo& info = InfoOf(element.Format);
        if (info.bytes == 0 || info.kind == FormatKind::Typeless || info.kind == FormatKind::Depth)
            return Invalid(method, which + " has a format vertices cannot have");
        // This keeps the use of nextOffset below within bounds, as well as the use of the bound
        // vertex buffers in CheckDraw.
        if (element.InputSlot >= D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT) return Invalid(method, which + " has an invalid InputSlot");
        if (element.InputSlotClass == D3D11_INPUT_PER_VERTEX_DATA && element.InstanceDataStepRate != 0)
            return Invalid(method, which + " is per vertex but has an InstanceDataStepRate");
        LayoutElement out;
        // Semantic names do not depend on case, so they are stored in upper case; "Position" and
        // "POSITION" with the same index then count as a repeat. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        for (const char* c = element.SemanticName; *c; ++c) out.semanticName += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        out.semanticIndex = element.SemanticIndex;
        out.format = element.Format;
        out.inputSlot = element.InputSlot;
        // An appended element starts where the previous one in its slot ended. A 12-byte position
        // at 0 followed by an appended 8-byte texture coordinate puts the latter at 12 and the
        // next one at 20. An explicit offset also moves this point.
        out.offset = element.AlignedByteOffset == D3D11_APPEND_ALIGNED_ELEMENT ? nextOffset[element.InputSlot] : element.AlignedByteOffset;
        if (out.offset % 4 != 0) return Invalid(method, which + " is not aligned to 4 bytes");
        out.classification = element.InputSlotClass;
        nextOffset[element.InputSlot] = out.offset + info.bytes;
        // Compares with the elements accepted so far, in any slot; with at most 32 elements the
        // repeated scan costs little.
        for (const LayoutElement& other : resolved)
            if (other.semanticName == out.semanticName && other.semanticIndex == out.semanticIndex)
                return Invalid(method, which + " repeats the semantic " + out.semanticName + std::to_string(out.semanticIndex));
        resolved.push_back(out);
    }
    std::string mismatch = MatchSignature(resolved, code.inputs);
    if (!mismatch.empty()) return Invalid(method, mismatch + " (shader " + code.entryPoint + ")");
    if (!layout) return S_FALSE;
    auto* created = new InputLayout(this, std::move(resolved));
    tracker_.Adopt(created);
    *layout = created;
    return S_OK;
}

// Reads serialized code, makes sure it is for the stage the caller's method stands for and leaves
// the rest to MakeShader. The out pointer is not written if either check fails, so the caller has
// to set it to null beforehand.
HRESULT Device::CreateShaderFromBytes(const void* bytes, SIZE_T length, HalvaneFX::ShaderStage stage,
                                      const char* method, ID3D11DeviceChild** shader)
{
    HalvaneFX::ShaderCode code;
    if (!bytes || !HalvaneFX::DeserializeShaderCode(bytes, length, code))
        return Invalid(method, "pShaderBytecode is not code of this layer's compiler");
    if (code.profile.stage != stage)
        return Invalid(method, "the code is a " + std::string(HalvaneFX::StageName(code.profile.stage)) + " shader ("
                                   + code.profileName + ")");
    return MakeShader(code, method, shader);
}

// Builds the shader object for code that is already decoded, whichever stage it is for. The out
// pointer must be valid, as it is cleared without a test.
HRESULT Device::MakeShader(const HalvaneFX::ShaderCode& code, const char* method, ID3D11DeviceChild** shader)
{
    *shader = nullptr;
    std::string why;
    if (!CheckProfile(code.profile, options_.featureLevel, why))
        return Invalid(method, code.entryPoint + " (" + code.profileName + "): " + why);
    // Reported as information and answered with E_NOTIMPL, not E_INVALIDARG: the code is fine, but
    // the device was not set up to record compute work.
    if (code.profile.stage == HalvaneFX::ShaderStage::Compute && !options_.recordComputeWork) {
        ReportInfo(std::string(method) + ": this headless device runs no compute shaders");
        return E_NOTIMPL;
    }
    using HalvaneFX::ShaderStage;
    ID3D11DeviceChild* created = nullptr;
    // The stage picks the interface the object implements. The shader create methods depend on
    // this match when they cast the result back.
    switch (code.profile.stage) {
    case ShaderStage::Vertex: created = new ShaderObject<ID3D11VertexShader>(this, &tracker_, code); break;
    case ShaderStage::Hull: created = new ShaderObject<ID3D11HullShader>(this, &tracker_, code); break;
    case ShaderStage::Domain: created = new ShaderObject<ID3D11DomainShader>(this, &tracker_, code); break;
    case ShaderStage::Geometry: created = new ShaderObject<ID3D11GeometryShader>(this, &tracker_, code); break;
    case ShaderStage::Pixel: created = new ShaderObject<ID3D11PixelShader>(this, &tracker_, code); break;
    case ShaderStage::Compute: created = new ShaderObject<ID3D11ComputeShader>(this, &tracker_, code); break;
    }
    // The pointer is of the general child type here, so the tracked part has to be looked up
    // before the tracker can adopt it.
    tracker_.Adopt(TrackedOf(created));
    *shader = created;
    return S_OK;
}

// The body shared by the six shader create methods; only the name, interface and stage differ. The
// static_cast holds because CreateShaderFromBytes has compared the stage, so the object made is of
// that interface; on failure the pointer is still null and the cast keeps it so. A null out
// pointer is an error here, not a request for validation alone, and the class linkage argument is
// ignored.
#define HALVANE_CREATE_SHADER(Method, Interface, Stage)                                                        \
    HRESULT Device::Method(const void* code, SIZE_T length, ID3D11ClassLinkage*, Interface** shader)           \
    {                                                                                                          \
        Clear(shader);                                                                                         \
        if (D3DCommon::InjectFailure("ID3D11Device::" #Method)) return E_OUTOFMEMORY;                          \
        if (!shader) return Invalid("ID3D11Device::" #Method, "ppShader is null");                             \
        ID3D11DeviceChild* created = nullptr;                                                                  \
        HRESULT result = CreateShaderFromBytes(code, length, HalvaneFX::ShaderStage::Stage, "ID3D11Device::" #Method, &created); \
        *shader = static_cast<Interface*>(created);                                                            \
        return result;                                                                                         \
    }

HALVANE_CREATE_SHADER(CreateVertexShader, ID3D11VertexShader, Vertex)
HALVANE_CREATE_SHADER(CreateHullShader, ID3D11HullShader, Hull)
HALVANE_CREATE_SHADER(CreateDomainShader, ID3D11DomainShader, Domain)
HALVANE_CREATE_SHADER(CreateGeometryShader, ID3D11GeometryShader, Geometry)
HALVANE_CREATE_SHADER(CreatePixelShader, ID3D11PixelShader, Pixel)
HALVANE_CREATE_SHADER(CreateComputeShader, ID3D11ComputeShader, Compute)

#undef HALVANE_CREATE_SHADER

HRESULT Device::CreateClassLinkage(ID3D11ClassLinkage** linkage)
{
    // The shader create methods take no notice of a linkage, so the object made here serves
    // callers that pass one along.
    Clear(linkage);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateClassLinkage")) return E_OUTOFMEMORY;
    if (!linkage) return Invalid("ID3D11Device::CreateClassLinkage", "ppLinkage is null");
    auto* created = new ClassLinkage(this);
    tracker_.Adopt(created);
    *linkage = created;
    return S_OK;
}

// ---- states ----

template <class Object, class Desc, class Interface>
HRESULT Device::MakeState(std::vector<Object*>& cache, const Desc* desc, const char* method, Interface** state)
{
    // Gives out one shared object per distinct description. An equal description finds the
    // existing object, which gets another reference, so two callers may hold the same pointer. The
    // cache keeps plain pointers and adds no reference of its own, so a state must be removed with
    // ForgetState before it is destroyed.
    Clear(state);
    if (!desc) return Invalid(method, "the description is null");
    // The overload is chosen by the type of the description, so one template serves all four kinds
    // of state.
    std::string problem = CheckDesc(*desc);
    if (!problem.empty()) return Invalid(method, problem);
    if (!state) return S_FALSE;
    // Held through both the search and the insertion; otherwise two threads could each miss the
    // entry and create the same state twice. The mutex is not recursive, so nothing called under
    // it may come back to MakeState or ForgetState.
    std::lock_guard<std::mutex> hold(stateMutex_);
    for (Object* existing : cache) {
        if (SameDesc(existing->Description(), *desc)) {
            existing->AddRef();
            *state = existing;
            return S_OK;
        }
    }
    auto* created = new Object(this, &tracker_, *desc);
    tracker_.Adopt(created);
    cache.push_back(created);
    *state = created;
    return S_OK;
}

// Takes the state out of whichever cache holds it. Its kind is not known here, so all four are
// searched, and those without it stay unchanged.
void Device::ForgetState(D3DCommon::TrackedObject* state)
{
    std::lock_guard<std::mutex> hold(stateMutex_);
    auto forget = [state](auto& cache) {
        // Each entry is cast to the common base before comparing, because the base part of an
        // object can have another address than the object itself. Only addresses are compared; the
        // state passed in is not used otherwise.
        cache.erase(std::remove_if(cache.begin(), cache.end(),
                                   [state](auto* object) { return static_cast<D3DCommon::TrackedObject*>(object) == state; }),
                    cache.end());
    };
    forget(blendStates_);
    forget(depthStencilStates_);
    forget(rasterizerStates_);
    forget(samplerStates_);
}

// This and the next three methods pair a kind of state with its cache and with the public method's
// name, which appears in messages even when the call did not come through that method.
HRESULT Device::MakeBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    return MakeState(blendStates_, desc, "ID3D11Device::CreateBlendState", state);
}

HRESULT Device::MakeDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    return MakeState(depthStencilStates_, desc, "ID3D11Device::CreateDepthStencilState", state);
}

HRESULT Device::MakeRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    return MakeState(rasterizerStates_, desc, "ID3D11Device::CreateRasterizerState", state);
}

HRESULT Device::MakeSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    return MakeState(samplerStates_, desc, "ID3D11Device::CreateSamplerState", state);
}

HRESULT Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state)
{
    // Cleared before the injected failure can return, as in the other create methods; MakeState
    // clears it again for callers that come by the other way.
    Clear(state);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateBlendState")) return E_OUTOFMEMORY;
    return MakeBlendState(desc, state);
}

HRESULT Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state)
{
    Clear(state);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateDepthStencilState")) return E_OUTOFMEMORY;
    return MakeDepthStencilState(desc, state);
}

HRESULT Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state)
{
    Clear(state);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateRasterizerState")) return E_OUTOFMEMORY;
    return MakeRasterizerState(desc, state);
}

HRESULT Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state)
{
    Clear(state);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateSamplerState")) return E_OUTOFMEMORY;
    return MakeSamplerState(desc, state);
}

// ---- contexts ----

HRESULT Device::CreateDeferredContext(UINT flags, ID3D11DeviceContext** context)
{
    Clear(context);
    if (D3DCommon::InjectFailure("ID3D11Device::CreateDeferredContext")) return E_OUTOFMEMORY;
    if (flags != 0) return Invalid("ID3D11Device::CreateDeferredContext", "ContextFlags must be 0");
    // Unlike resources and views, a context has no validate-only form, so a null pointer is an
    // error.
    if (!context) return Invalid("ID3D11Device::CreateDeferredContext", "ppDeferredContext is null");
    auto* created = new Context(this, D3D11_DEVICE_CONTEXT_DEFERRED);
    // The reference the context starts with goes to the caller. The device keeps no hold of its
    // own here, in contrast to the immediate context.
    tracker_.Adopt(created);
    *context = created;
    return S_OK;
}

void Device::GetImmediateContext(ID3D11DeviceContext** context)
{
    if (!context) return;
    // The caller gets a public reference and must release it. The device's internal hold is
    // separate, so releasing all public references does not destroy the context while the device
    // lives.
    immediate_->AddRef();
    *context = immediate_;
}

} // namespace D3D11Headless

// ---- creation ----

namespace D3D11Test {

HRESULT CreateDevice(const DeviceOptions& options, ID3D11Device** device, ID3D11DeviceContext** immediateContext)
{
    if (device) *device = nullptr;
    if (immediateContext) *immediateContext = nullptr;
    // A device is the whole purpose of this call, so a null pointer is an error; D3D11CreateDevice
    // handles that case itself before calling here.
    if (!device) return E_INVALIDARG;
    auto* created = new D3D11Headless::Device(options);
    *device = created;
    // Goes through the getter so that the caller's pointer carries its own reference.
    if (immediateContext) created->GetImmediateContext(immediateContext);
    return S_OK;
}

} // namespace D3D11Test

// The system entry point, reduced to what a device without an adapter needs: the driver type,
// software module and flags are ignored. It settles the feature level and leaves the rest to
// CreateDevice.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE, HMODULE, UINT, const D3D_FEATURE_LEVEL* featureLevels,
                          UINT featureLevelCount, UINT sdkVersion, ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel,
                          ID3D11DeviceContext** immediateContext)
{
    if (device) *device = nullptr;
    if (immediateContext) *immediateContext = nullptr;
    // Answers E_FAIL where the methods of the device answer E_OUTOFMEMORY to an injected failure.
    if (D3DCommon::InjectFailure("D3D11CreateDevice")) return E_FAIL;
    if (adapter || sdkVersion != D3D11_SDK_VERSION || (featureLevelCount > 0 && !featureLevels)) {
        D3D11Headless::ReportError("D3D11CreateDevice: pAdapter must be null and SDKVersion D3D11_SDK_VERSION");
        return E_INVALIDARG;
    }
    D3D11Test::DeviceOptions options;
    // Takes the first level in the caller's list, since no hardware could rule it out; the others
    // are not looked at. With no list the default of the options stands.
    if (featureLevelCount > 0) options.featureLevel = featureLevels[0];
    // Written before the test for a null device, so a caller can ask for the level alone and get
    // S_FALSE without a device being made.
    if (featureLevel) *featureLevel = options.featureLevel;
    if (!device) return S_FALSE;
    return D3D11Test::CreateDevice(options, device, immediateContext);
}
