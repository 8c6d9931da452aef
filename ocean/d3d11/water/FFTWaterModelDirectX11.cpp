/*
 * Turns the base model's wave field into a displacement texture and a mipmapped slope-foam texture
 * and hands both to the grid's effects. Initialize must succeed first: it creates the textures in
 * a layout that depends on whether the FFT back-end writes them itself or leaves arrays for the
 * CPU to upload. The grid and patch calls then meet in Prepare, which runs the base model, fills
 * the textures, makes the mips and sets the effect variables through handles kept per container.
 * CopyHeightMap is independent of that path and reads a height map back into system memory, per
 * camera and under a mutex.
 */
#include "FFTWaterModelDirectX11.h"

#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectHandlesDirectX11.h"
#include "d3d11/grid/ProjectedGridContextFXDirectX11.h"
#include "WaterEffectVariablesDirectX11.h"

#include <Marova/Allocator.h>
#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "fft/FFT.h"
#include "base/LogMessage.h"

#include <cstring>
#include <new>

namespace Marova {

namespace {

using WaterHandles = EffectHandlesDX11<kWaterVariableCount>;

// The time and LOD bias variables are not asked for here, so an effect may go without them
// unreported. The result only decides whether a message is logged; an incomplete set is still kept
// and used.
bool IsComplete(const WaterHandles& handles)
{
    return handles.HasAll(kWaterDisplacementMap, kWaterSlopeFoamMap, kWaterTextureSize, kWaterNoiseAmplitude,
                          kWaterInvNoiseDistance, kWaterInvDampingDistance);
}

// Takes the pointer by reference so that it ends up null and a second call does nothing. The views
// go before the textures they were made on, and members that were never created are null, so a
// half-built record can be passed too.
void ReleaseRecord(FFTTextureDirectX11*& record)
{
    if (!record) return;
    SafeRelease(record->unorderedAccessView);
    SafeRelease(record->shaderResourceView);
    SafeRelease(record->stagingTexture);
    SafeRelease(record->texture);
    delete record;
    record = nullptr;
}

} // namespace

// Keeps the variables found once per container, so that a draw needs no lookup by name. The
// handles belong to the container's effects and are of no use once those are released, which is
// why ForgetContainer has to drop the record in time.
struct FFTWaterModelDirectX11ContextFX : public MemObject {
    ProjectedGridDirectX11ContextFX* container = nullptr;
    FFTWaterModelDirectX11* model = nullptr;
    WaterHandles grid;
    WaterHandles patch;
};

FFTWaterModelDirectX11::FFTWaterModelDirectX11(Environment* environment, WaterModelType type, int quality)
    : FFTWaterModel(environment, type, quality)
{
}

FFTWaterModelDirectX11::~FFTWaterModelDirectX11()
{
    ReleaseRecord(displacementRecord_);
    ReleaseRecord(slopeFoamRecord_);
    records_.Clear();
}

bool FFTWaterModelDirectX11::Initialize(const WaterModelInitRecord& record, bool directUpload)
{
    // The base comes first because CreateTextures reads what it sets up: the back-end in fft_ and
    // the grid size in nx_ and ny_.
    if (!FFTWaterModel::Initialize(record, directUpload)) return false;
    if (!GetDeviceDX11(environment_)) return false;
    return CreateTextures();
}

// Returns false at the first failure and leaves what was made so far in the two records, where the
// destructor releases it. The record pointers are overwritten, so this is to run once per model.
bool FFTWaterModelDirectX11::CreateTextures()
{
    ID3D11Device* device = GetDeviceDX11(environment_);
    const bool gpu = fft_ && fft_->WritesOutputTextures();
    // Below feature level 11 a GPU back-end still gets its textures, but without unordered access;
    // the view pointers in the records then stay null.
    const bool unorderedAccess = gpu && IsFeatureLevel11(device);
    // The braces zero the record, and ReleaseRecord relies on the null members to tell what was
    // never created.
    displacementRecord_ = new (std::nothrow) FFTTextureDirectX11{};
    slopeFoamRecord_ = new (std::nothrow) FFTTextureDirectX11{};
    if (!displacementRecord_ || !slopeFoamRecord_) return false;

    // The back-end's rows are nx (our ny_) texels long.
    D3D11_TEXTURE2D_DESC description = {};
    // With nx_ = 256 and ny_ = 128 the texture is 128 texels wide and 256 high. UploadCPUArrays
    // must use the same order.
    description.Width = static_cast<UINT>(ny_);
    description.Height = static_cast<UINT>(nx_);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    description.SampleDesc = {1, 0};
    if (gpu) {
        description.Usage = D3D11_USAGE_DEFAULT;
        description.BindFlags = D3D11_BIND_SHADER_RESOURCE | (unorderedAccess ? D3D11_BIND_UNORDERED_ACCESS : 0);
    } else {
        // Dynamic usage allows the map with discard in UploadCPUArrays, but Direct3D 11 permits it
        // only for a texture with a single mip level that the GPU does not write.
        description.Usage = D3D11_USAGE_DYNAMIC;
        description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    }
    if (FAILED(device->CreateTexture2D(&description, nullptr, &displacementRecord_->texture))) {
        LogMessage("CreateTexture2D failed for the displacement texture.");
        return false;
    }
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDescription = {};
    viewDescription.Format = description.Format;
    viewDescription.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDescription.Texture2D.MostDetailedMip = 0;
    viewDescription.Texture2D.MipLevels = 1;
    if (FAILED(device->CreateShaderResourceView(displacementRecord_->texture, &viewDescription,
                                                &displacementRecord_->shaderResourceView))) {
        LogMessage("CreateShaderResourceView failed for the displacement texture.");
        return false;
    }
    // Serves both textures, since they share the format and only the top level is written through
    // the view.
    D3D11_UNORDERED_ACCESS_VIEW_DESC accessDescription = {};
    accessDescription.Format = description.Format;
    accessDescription.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
    accessDescription.Texture2D.MipSlice = 0;
    if (unorderedAccess && FAILED(device->CreateUnorderedAccessView(displacementRecord_->texture, &accessDescription,
                                                                    &displacementRecord_->unorderedAccessView))) {
        LogMessage("CreateUnorderedAccessView failed on the displacement texture.");
        return false;
    }

    // The slope-foam texture has the full chain of mip levels, made by the device.
    description.MipLevels = 0;
    // GENERATE_MIPS requires both the shader resource and the render target binding, and a dynamic
    // texture can have neither a mip chain nor a render target. So this texture has default usage
    // in both cases, and the CPU path needs a staging texture to fill it.
    description.Usage = D3D11_USAGE_DEFAULT;
    description.CPUAccessFlags = 0;
    description.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET |
                            (unorderedAccess ? D3D11_BIND_UNORDERED_ACCESS : 0);
    description.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &slopeFoamRecord_->texture))) {
        LogMessage("CreateTexture2D failed for the slopeFoamTexture");
        return false;
    }
    // Minus one means all levels from the most detailed down. GenerateMips works on the levels
    // this view covers, so a view of one level would leave the rest unfilled.
    viewDescription.Texture2D.MipLevels = static_cast<UINT>(-1);
    if (FAILED(device->CreateShaderResourceView(slopeFoamRecord_->texture, &viewDescription,
                                                &slopeFoamRecord_->shaderResourceView))) {
        LogMessage("CreateShaderResourceView failed for the slopeFoamTexture.");
        return false;
    }
    if (gpu) {
        if (unorderedAccess && FAILED(device->CreateUnorderedAccessView(slopeFoamRecord_->texture, &accessDescription,
                                                                        &slopeFoamRecord_->unorderedAccessView))) {
            LogMessage("CreateUnorderedAccessView failed for the slopeFoamTexture.");
            return false;
        }
        // Comes last because the back-end is given the finished records, with the textures and
        // views already in them.
        if (!fft_->SetOutputTextures(displacementRecord_, slopeFoamRecord_)) return false;
    } else {
        // A staging texture may have neither bind flags nor the mip generation flag, so both are
        // cleared. MipLevels stays 0 on purpose: CopyResource needs the same size, format and
        // number of levels on both sides.
        description.Usage = D3D11_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        description.MiscFlags = 0;
        if (FAILED(device->CreateTexture2D(&description, nullptr, &slopeFoamRecord_->stagingTexture))) {
            LogMessage("CreateTexture2D failed on the slopeFoamTexture's staging texture.");
            return false;
        }
    }
    // The base's pointers refer to the same records and do not own them. They are set only here,
    // after every creation has succeeded.
    slopeFoamTexture_ = slopeFoamRecord_;
    displacementTexture_ = displacementRecord_;
    return true;
}

void FFTWaterModelDirectX11::ForgetContainer(ProjectedGridDirectX11ContextFX* container)
{
    // The key is an address. If the record stayed, a later container allocated at the same address
    // would be given handles into effects that are gone.
    records_.RemoveIf([container](ProjectedGridDirectX11ContextFX* key) { return key == container; });
}

// The function passed in builds the record for a container that has none yet. A missing or
// incomplete effect is logged but does not prevent the record, so the messages come when it is
// made and not on every draw.
FFTWaterModelDirectX11ContextFX* FFTWaterModelDirectX11::FindRecord(ProjectedGridDirectX11ContextFX* container)
{
    return records_.FindOrCreate(container, [this, container]() -> FFTWaterModelDirectX11ContextFX* {
        FFTWaterModelDirectX11ContextFX* record = new FFTWaterModelDirectX11ContextFX();
        if (!record) return nullptr;
        record->container = container;
        record->model = this;
        ID3DX11Effect* gridEffect = container->GetGridEffect();
        ID3DX11Effect* patchEffect = container->GetPatchEffect();
        if (!gridEffect || !patchEffect) LogMessage("Null shader passed into FFTWaterModelDirectX11ContextFX.");
        if (gridEffect) {
            record->grid.LookupAll(gridEffect, kWaterVariables);
            if (!IsComplete(record->grid)) LogMessage("Null effect variables in DX11 FFT water model shader.");
        }
        if (patchEffect) {
            record->patch.LookupAll(patchEffect, kWaterVariables);
            if (!IsComplete(record->patch)) LogMessage("Null effect variables in DX11 FFT water model patch shader.");
        }
        return record;
    });
}

// The pointer is cast without a check, so it must really be a container and not a device context.
// The camera argument is ignored; Prepare takes the container's own camera.
bool FFTWaterModelDirectX11::PrepShaders(double time, Stream* context, Camera*)
{
    return PrepShaders(time, reinterpret_cast<ProjectedGridDirectX11ContextFX*>(context));
}

bool FFTWaterModelDirectX11::PrepPatchShaders(Stream* context, Camera*)
{
    return PrepPatchShaders(time_, reinterpret_cast<ProjectedGridDirectX11ContextFX*>(context));
}

bool FFTWaterModelDirectX11::PrepShaders(double time, ProjectedGridDirectX11ContextFX* container)
{
    return Prepare(time, container, false);
}

bool FFTWaterModelDirectX11::PrepPatchShaders(double time, ProjectedGridDirectX11ContextFX* container)
{
    return Prepare(time, container, true);
}

// The order matters: unbind, compute, upload, make mips, then bind. The patch call goes through
// all of it as well and differs only in the handles it writes to and in the message on failure.
bool FFTWaterModelDirectX11::Prepare(double time, ProjectedGridDirectX11ContextFX* container, bool patch)
{
    if (!container) return false;
    ID3D11DeviceContext* context = container->GetContext();
    if (!context || !displacementRecord_ || !slopeFoamRecord_) return false;
    // The textures may be bound from the last frame; they are written now.
    ID3D11ShaderResourceView* const none[4] = {};
    // Only slots 0 to 3 of the pixel and vertex stages are cleared; other slots and stages keep
    // their bindings.
    context->PSSetShaderResources(0, 4, none);
    context->VSSetShaderResources(0, 4, none);

    // The call is qualified because a virtual one would come back to the override above and take
    // the device context for a container. Unlike that override, the base is given the device
    // context itself as the Stream.
    if (!FFTWaterModel::PrepShaders(time, reinterpret_cast<Stream*>(context), container->GetCamera())) return false;
    if (!fft_ || !fft_->WritesOutputTextures()) {
        // A deferred context maps only dynamic resources with discard: the
        // arrays go in through the immediate context then.
        const bool deferred = context->GetType() == D3D11_DEVICE_CONTEXT_DEFERRED;
        ContextHolderDX11 upload(GetDeviceDX11(environment_), deferred ? nullptr : context);
        if (!upload.Get() || !UploadCPUArrays(upload.Get())) return false;
    }
    // Both paths fill only the top level with valid data, so the smaller levels must be made anew
    // after each write and before the draw.
    context->GenerateMips(slopeFoamRecord_->shaderResourceView);

    FFTWaterModelDirectX11ContextFX* record = FindRecord(container);
    if (!record) return false;
    const WaterHandles& h = patch ? record->patch : record->grid;
    bool ok = true;
    // The result is tested before ok, and each setter has already run by then, so one failure does
    // not keep the later variables from being set.
    auto check = [&ok](HRESULT result) { ok = SUCCEEDED(result) && ok; };
    // Variables the effect lacks are skipped and do not count as failures.
    if (h.Has(kWaterDisplacementMap))
        check(SetResource(h.Resource(kWaterDisplacementMap), displacementRecord_->shaderResourceView));
    if (h.Has(kWaterSlopeFoamMap)) check(SetResource(h.Resource(kWaterSlopeFoamMap), slopeFoamRecord_->shaderResourceView));
    // The environment keeps no distance scale of its own: the distances are used as they are.
    if (h.Has(kWaterInvNoiseDistance)) check(SetFloat(h.Scalar(kWaterInvNoiseDistance), 1.0 / noiseDistance_));
    if (h.Has(kWaterInvDampingDistance))
        check(SetFloat(h.Scalar(kWaterInvDampingDistance), 1.0 / displacementDampingDistance_));
    if (h.Has(kWaterTextureLODBias)) check(SetFloat(h.Scalar(kWaterTextureLODBias), lodBias_));
    if (h.Has(kWaterTime)) check(SetFloat(h.Scalar(kWaterTime), time));
    if (h.Has(kWaterTextureSize)) check(SetVector(h.Vector(kWaterTextureSize), tileSizeX_, tileSizeY_, 0.0f, 0.0f));
    // Written whether or not the effect has it: an effect without it fails.
    check(SetFloat(h.Scalar(kWaterNoiseAmplitude), currentNoiseAmplitude_));
    if (!ok) {
        LogMessage(patch ? "Failed to set shader parameters for DX11 FFT patch water model."
                         : "Failed to set shader parameters for DX11 FFT water model.");
        return false;
    }
    return true;
}

// The CPU back-end's arrays into the textures: the displacement texture in
// place (three floats a texel), the slope-foam texture through its staging
// copy (four floats a texel); each destination row at its row pitch.
bool FFTWaterModelDirectX11::UploadCPUArrays(ID3D11DeviceContext* context)
{
    D3D11_MAPPED_SUBRESOURCE displacement = {};
    D3D11_MAPPED_SUBRESOURCE slopeFoam = {};
    const bool displacementMapped =
        SUCCEEDED(context->Map(displacementRecord_->texture, 0, D3D11_MAP_WRITE_DISCARD, 0, &displacement));
    // The staging texture is mapped only if the displacement texture was, so on failure at most
    // the displacement texture is left mapped.
    const bool slopeFoamMapped =
        displacementMapped && SUCCEEDED(context->Map(slopeFoamRecord_->stagingTexture, 0, D3D11_MAP_WRITE, 0, &slopeFoam));
    if (!displacementMapped || !slopeFoamMapped) {
        LogMessage("Failed to map textures for writing.");
        // What was mapped is unmapped again, or it could be neither drawn nor mapped later.
        if (displacementMapped) context->Unmap(displacementRecord_->texture, 0);
        return false;
    }
    const int width = ny_;
    const int height = nx_;
    for (int row = 0; row < height; ++row) {
        // Source rows are packed. With a width of 128, row 2 starts at float 2 * 128 * 3 = 768,
        // while the target row starts at 2 * RowPitch bytes, and RowPitch may exceed 128 * 16 =
        // 2048.
        const float* source = displacementCopy_ + static_cast<std::size_t>(row) * width * 3;
        float* target = reinterpret_cast<float*>(static_cast<unsigned char*>(displacement.pData) +
                                                 static_cast<std::size_t>(row) * displacement.RowPitch);
        // Copies x, y and z as 12 bytes into a 16-byte texel. The fourth float is not written and
        // is undefined after the discard, so shaders must not rely on it.
        for (int column = 0; column < width; ++column) std::memcpy(target + column * 4, source + column * 3, 12);
        std::memcpy(static_cast<unsigned char*>(slopeFoam.pData) + static_cast<std::size_t>(row) * slopeFoam.RowPitch,
                    slopeFoam_ + static_cast<std::size_t>(row) * width * 4, static_cast<std::size_t>(width) * 16);
    }
    // Both textures must be unmapped before the GPU may use them, the staging texture before the
    // copy below.
    context->Unmap(displacementRecord_->texture, 0);
    context->Unmap(slopeFoamRecord_->stagingTexture, 0);
    // Copies every mip level, though only level 0 was filled; GenerateMips in Prepare overwrites
    // the others.
    context->CopyResource(slopeFoamRecord_->texture, slopeFoamRecord_->stagingTexture);
    return true;
}

// --- Height-map copies ---------------------------------------------------------

void FFTWaterModelDirectX11::CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void* context,
                                           Camera* camera)
{
    // Held to the end, so that whoever takes the same mutex never sees a copy whose data and size
    // disagree.
    MutexLock lock(heightMapMutex_);
    HeightMapCopy*& copy = heightMapCopies_[camera];
    if (!copy) {
        copy = new HeightMapCopy();
        if (!copy) return;
        // Done only when the entry is made, so repeated copies do not register the listener again.
        // A null camera has an entry of its own and no listener.
        if (camera) camera->AddDestructionListener(&FFTWaterModel::OnCameraDestroyed, this);
    }
    // The old copy is dropped before anything can fail. Each early return below therefore leaves
    // null data and zero size instead of outdated heights.
    GetAllocator()->Free(copy->data);
    copy->data = nullptr;
    copy->width = copy->height = 0;
    ID3D11Device* device = GetDeviceDX11(environment_);
    ID3D11ShaderResourceView* view = AsShaderResourceView(heightMap);
    if (!view || !device) return;

    ContextHolderDX11 holder(device, static_cast<ID3D11DeviceContext*>(context));
    ID3D11DeviceContext* deviceContext = holder.Get();
    if (!deviceContext) return;
    copy->worldToTexture = worldToTexture;

    ID3D11Resource* resource = nullptr;
    view->GetResource(&resource);
    ID3D11Texture2D* texture = nullptr;
    // QueryInterface adds a reference of its own, so the one from GetResource is released on both
    // paths.
    if (!resource || FAILED(resource->QueryInterface(IID_ID3D11Texture2D, reinterpret_cast<void**>(&texture)))) {
        SafeRelease(resource);
        LogMessage("Height map system copy failed.");
        return;
    }
    SafeRelease(resource);
    D3D11_TEXTURE2D_DESC description;
    texture->GetDesc(&description);
    // The row size and the copy below assume one 32-bit float per texel.
    if (description.Format != DXGI_FORMAT_R32_FLOAT) {
        texture->Release();
        LogMessage("Height map not in expected R32_FLOAT format; system copy failed.");
        return;
    }
    // Starts from the source's own description, so size, format and mip count match as
    // CopyResource requires. Only the CPU-side settings change.
    description.Usage = D3D11_USAGE_STAGING;
    description.BindFlags = 0;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    description.MiscFlags = 0;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&description, nullptr, &staging))) {
        texture->Release();
        LogMessage("Height map system copy failed.");
        return;
    }
    deviceContext->CopyResource(staging, texture);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // With no flags given, the map waits until the GPU has finished the copy, so this call can
    // stall. Mapping for reading needs an immediate context; if it fails, the copy stays empty.
    if (SUCCEEDED(deviceContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        const std::size_t rowBytes = static_cast<std::size_t>(description.Width) * sizeof(float);
        // The system copy is packed: a width of 512 gives rows of 2048 bytes, whatever the mapped
        // row pitch is. Width and height are set only once the memory is there, so a non-zero size
        // implies valid data.
        copy->data = static_cast<float*>(GetAllocator()->Allocate(rowBytes * description.Height));
        if (copy->data) {
            copy->width = static_cast<int>(description.Width);
            copy->height = static_cast<int>(description.Height);
            for (UINT row = 0; row < description.Height; ++row)
                std::memcpy(reinterpret_cast<unsigned char*>(copy->data) + row * rowBytes,
                            static_cast<const unsigned char*>(mapped.pData) + static_cast<std::size_t>(row) * mapped.RowPitch,
                            rowBytes);
        }
        deviceContext->Unmap(staging, 0);
    }
    staging->Release();
    texture->Release();
}

} // namespace Marova
