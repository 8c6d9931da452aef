/*
 * Keeps the displacement and slope/foam results of the FFT in two float textures and hands them to
 * the grid or patch effect. Initialize looks up the handles, creates the textures and names them
 * as the FFT's outputs. Prepare runs the base step, uploads CPU samples if the FFT does not write
 * the textures itself, then renews the mip levels and sets the parameters. Device loss and reset
 * work as a pair around textures shared with the back end. CopyHeightMap stands apart and keeps a
 * system memory copy of a height map for each camera.
 */
#include "FFTWaterModelDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include <Marova/Allocator.h>
#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "fft/FFT.h"
#include "fft/FFTCUDA.h"
#include "fft/FFTOpenCL.h"
#include "base/LogMessage.h"
#include "grid/ProjectedGrid.h"

#include <cstring>

namespace Marova {

namespace {

// The macro keeps only the name of each list entry, so handle i belongs to entry i. The constants
// Prepare indexes with have to follow the same order.
const char* const kNames[FFTWaterModelDirectX9::kParameterCount] = {
#define MAROVA_WATER_PARAMETER(Id, Name, Kind) Name,
#include "water/WaterParameterList.inc"
};

void LookUp(ID3DXEffect* effect, D3DXHANDLE* handles)
{
    for (int i = 0; i < FFTWaterModelDirectX9::kParameterCount; ++i) handles[i] = LookUpDX9(effect, kNames[i]);
}

ID3DXEffect* EffectOf(std::uint64_t handle) { return reinterpret_cast<ID3DXEffect*>(handle); }

const char* const kNotLockable =
    "System copy of height map texture failed; is it lockable? It should either be a render target texture, or not "
    "created in the default pool.";

} // namespace

FFTWaterModelDirectX9::FFTWaterModelDirectX9(Environment* environment, WaterModelType type, int quality)
    : FFTWaterModel(environment, type, quality)
{
}

FFTWaterModelDirectX9::~FFTWaterModelDirectX9() { ReleaseTextures(); }

bool FFTWaterModelDirectX9::SharesTexturesWithBackEnd() const
{
    // Both the pool of the textures and their handling on device loss hang on this test. A null
    // fft_ gives false, as dynamic_cast of a null pointer is null.
    return dynamic_cast<const FFTCUDA*>(fft_) || dynamic_cast<const FFTOpenCL*>(fft_);
}

bool FFTWaterModelDirectX9::Initialize(const WaterModelInitRecord& record, bool directUpload)
{
    // The base goes first because CreateTextures works from the FFT and the grid size.
    if (!FFTWaterModel::Initialize(record, directUpload)) return false;
    ProjectedGrid* grid = record.grid;
    ID3DXEffect* gridEffect = grid ? EffectOf(grid->GetShader(nullptr, nullptr)) : nullptr;
    if (!gridEffect) return false;
    LookUp(gridEffect, gridHandles_);
    // The patch effect is required here, and it gets its own table because handles are valid only
    // for their own effect.
    ID3DXEffect* patchEffect = EffectOf(grid->GetPatchShader(nullptr, nullptr));
    if (!patchEffect) return false;
    LookUp(patchEffect, patchHandles_);
    return CreateTextures();
}

bool FFTWaterModelDirectX9::CreateTextures()
{
    IDirect3DDevice9* device = GetDeviceDX9(environment_);
    // Direct3D 9Ex has no managed pool, and textures shared with a compute back end belong in the
    // default pool. Default-pool textures can be locked only when they are dynamic, hence the
    // usage. Managed ones come through a device reset by themselves.
    const bool defaultPool = SharesTexturesWithBackEnd() || IsDirectX9Ex(environment_);
    const DWORD usage = defaultPool ? D3DUSAGE_DYNAMIC : 0;
    const D3DPOOL pool = defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    const UINT width = static_cast<UINT>(nx_);
    const UINT height = static_cast<UINT>(ny_);
    if (!device
        || FAILED(D3DXCreateTexture(device, width, height, 1, usage, D3DFMT_A32B32G32R32F, pool, &displacement_))
        || FAILED(D3DXCreateTexture(device, width, height, 0, usage | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A32B32G32R32F,
                                    pool, &slopeFoamMap_))) {
        LogMessage("Failed to create displacement and slope/foam textures");
        // The first texture may exist when the second fails; releasing both leaves either the full
        // pair or none.
        ReleaseTextures();
        return false;
    }
    slopeFoamTexture_ = slopeFoamMap_;
    displacementTexture_ = displacement_;
    return fft_ && fft_->SetOutputTextures(displacement_, slopeFoamMap_);
}

void FFTWaterModelDirectX9::ReleaseTextures()
{
    ReleaseDX9(displacement_);
    ReleaseDX9(slopeFoamMap_);
    // These are plain copies of the two pointers without references of their own, so they are
    // cleared and not released.
    slopeFoamTexture_ = nullptr;
    displacementTexture_ = nullptr;
}

bool FFTWaterModelDirectX9::PrepShaders(double time, Stream* context, Camera* camera)
{
    return Prepare(time, context, camera, false);
}

bool FFTWaterModelDirectX9::PrepPatchShaders(Stream* context, Camera* camera)
{
    // The patch call carries no time, so the model's stored one is used.
    return Prepare(time_, context, camera, true);
}

void FFTWaterModelDirectX9::ReloadShaders() {}

bool FFTWaterModelDirectX9::UploadCpuResults()
{
    D3DLOCKED_RECT displacement{};
    D3DLOCKED_RECT slopeFoam{};
    // Both textures have to be locked before anything is written, so a failure leaves the two with
    // matching contents from an earlier frame.
    if (FAILED(displacement_->LockRect(0, &displacement, nullptr, 0))) {
        LogMessage("Failed to lock textures for writing.");
        return false;
    }
    if (FAILED(slopeFoamMap_->LockRect(0, &slopeFoam, nullptr, 0))) {
        displacement_->UnlockRect(0);  // the other stays usable for the next frame
        LogMessage("Failed to lock textures for writing.");
        return false;
    }
    // The samples fill the textures row after row; each texture keeps its own pitch.
    const float* displacementSamples = displacementCopy_;
    const float* slopeFoamSamples = slopeFoam_;
    for (int row = 0; row < ny_; ++row) {
        // Pitch is in bytes and may exceed the row's own size, which is 512 bytes for 32 texels of
        // 16, so the row start is worked out on byte pointers.
        float* displacementRow = reinterpret_cast<float*>(static_cast<unsigned char*>(displacement.pBits) + row * displacement.Pitch);
        float* slopeFoamRow = reinterpret_cast<float*>(static_cast<unsigned char*>(slopeFoam.pBits) + row * slopeFoam.Pitch);
        for (int column = 0; column < nx_; ++column) {
            // Displacement samples are packed three floats each but go into texels of four, and
            // the fourth float is left alone. With 32 columns, row 1 column 2 is read from float
            // 102 and written at float 8 of its row.
            std::memcpy(displacementRow + column * 4, displacementSamples, 3 * sizeof(float));
            std::memcpy(slopeFoamRow + column * 4, slopeFoamSamples, 4 * sizeof(float));
            displacementSamples += 3;
            slopeFoamSamples += 4;
        }
    }
    displacement_->UnlockRect(0);
    slopeFoamMap_->UnlockRect(0);
    return true;
}

bool FFTWaterModelDirectX9::Prepare(double time, Stream* context, Camera* camera, bool patch)
{
    if (!FFTWaterModel::PrepShaders(time, context, camera)) return false;
    if (!displacement_ || !slopeFoamMap_) return false;
    // The upload is for an FFT that leaves its results in system memory. If either sample array is
    // missing it is skipped without an error, and the textures keep what they hold.
    if ((!fft_ || !fft_->WritesOutputTextures()) && displacementCopy_ && slopeFoam_ && !UploadCpuResults())
        return false;
    // The lower levels are made from level 0, so this has to follow the upload; otherwise distant
    // water would show an older frame.
    slopeFoamMap_->SetAutoGenFilterType(D3DTEXF_LINEAR);
    slopeFoamMap_->GenerateMipSubLevels();
    ID3DXEffect* effect = grid_ ? EffectOf(patch ? grid_->GetPatchShader(nullptr, nullptr)
                                                 : grid_->GetShader(nullptr, nullptr))
                                : nullptr;
    if (!effect) return false;
    const D3DXHANDLE* h = patch ? patchHandles_ : gridHandles_;
    // Zoom stretches both distances before they are inverted: zoom 2 and a noise distance of 500
    // give 0.001. Without an environment it is 1.
    const float zoom = environment_ ? environment_->GetZoom() : 1.0f;
    ParameterBatchDX9 batch(effect);
    batch.Texture(h[kDisplacementMap], displacement_);
    batch.Texture(h[kSlopeFoamMap], slopeFoamMap_);
    batch.Vector(h[kTextureSize], tileSizeX_, tileSizeY_, 0.0f, 0.0f);
    batch.Float(h[kNoiseAmplitude], currentNoiseAmplitude_);
    batch.Float(h[kInvNoiseDistance], 1.0 / (zoom * noiseDistance_));
    batch.Float(h[kInvDampingDistance], 1.0 / (zoom * displacementDampingDistance_));
    batch.Float(h[kTextureLODBias], lodBias_);
    batch.Float(h[kTime], time);
    return batch.Finish("Failed to set texture shader parameters in DX9 PrepShaders");
}

// ---- device loss ----

bool FFTWaterModelDirectX9::D3D9DeviceLost()
{
    if (IsDirectX9Ex(environment_)) return true;
    // A reset fails while default-pool textures exist, so the shared ones go now. Managed ones
    // stay.
    if (SharesTexturesWithBackEnd()) ReleaseTextures();
    return fft_ ? fft_->D3D9DeviceLost() : false;
}

bool FFTWaterModelDirectX9::D3D9DeviceReset()
{
    if (IsDirectX9Ex(environment_)) return true;
    // The back end is reset before the textures are made again, because CreateTextures ends by
    // handing them to it.
    if (!fft_ || !fft_->D3D9DeviceReset()) return false;
    return SharesTexturesWithBackEnd() ? CreateTextures() : true;
}

// ---- height-map copies ----

void FFTWaterModelDirectX9::CopyFromLockedRows(HeightMapCopy* copy, const D3DLOCKED_RECT& locked, int width, int height)
{
    // The copy is packed without the pitch, one float a texel: at width 256, texel (3, 2) is at
    // 515. If the allocation fails, data stays null while the caller's width and height remain, so
    // only data tells whether there are heights.
    copy->data = static_cast<float*>(GetAllocator()->Allocate(static_cast<std::size_t>(width) * height * sizeof(float)));
    if (!copy->data) return;
    for (int row = 0; row < height; ++row)
        std::memcpy(copy->data + static_cast<std::size_t>(row) * width,
                    static_cast<const unsigned char*>(locked.pBits) + static_cast<std::size_t>(row) * locked.Pitch,
                    static_cast<std::size_t>(width) * sizeof(float));
    copy->width = width;
    copy->height = height;
}

void FFTWaterModelDirectX9::CopyHeightMap(std::uint64_t heightMap, const Matrix4& worldToTexture, void*, Camera* camera)
{
    // The lock is held to the end, so whoever takes the same mutex does not meet a half-filled
    // copy.
    MutexLock lock(heightMapMutex_);
    HeightMapCopy*& copy = heightMapCopies_[camera];
    if (!copy) {
        copy = new HeightMapCopy();
        // The listener is added only along with a new entry, so later copies for the same camera
        // do not add it again.
        if (camera) camera->AddDestructionListener(&FFTWaterModel::OnCameraDestroyed, this);
    }
    // The old heights go first, so that each failure below leaves null data and not a stale map.
    GetAllocator()->Free(copy->data);
    copy->data = nullptr;
    auto* texture = reinterpret_cast<IDirect3DTexture9*>(heightMap);
    if (!texture) return;
    copy->worldToTexture = worldToTexture;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc))) {
        LogMessage(kNotLockable);
        return;
    }
    copy->width = static_cast<int>(desc.Width);
    copy->height = static_cast<int>(desc.Height);
    if (desc.Format != D3DFMT_R32F) {
        LogMessage("Height map texture not D3DFMT_R32F; system copy failed.");
        return;
    }
    if (desc.Pool != D3DPOOL_DEFAULT) {
        D3DLOCKED_RECT locked{};
        // A lock that fails falls through to the message at the end.
        if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
            CopyFromLockedRows(copy, locked, copy->width, copy->height);
            texture->UnlockRect(0);
            return;
        }
    } else if (desc.Usage == D3DUSAGE_RENDERTARGET) {
        // A default-pool render target cannot be locked directly, so it is copied into a system
        // memory surface first. GetRenderTargetData wants the same size and format on both sides
        // and no multisampling, which the checks below establish.
        IDirect3DDevice9* device = GetDeviceDX9(environment_);
        IDirect3DSurface9* surface = nullptr;
        if (device && SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
            D3DSURFACE_DESC surfaceDesc{};
            surface->GetDesc(&surfaceDesc);
            IDirect3DSurface9* systemCopy = nullptr;
            if (surfaceDesc.Format != D3DFMT_R32F) {
                LogMessage("Height map texture not D3DFMT_R32F; system copy failed.");
            } else if (surfaceDesc.MultiSampleType != D3DMULTISAMPLE_NONE) {
                LogMessage("Height map texture is a multisampled render target; system copy failed.");
            } else if (FAILED(device->CreateOffscreenPlainSurface(surfaceDesc.Width, surfaceDesc.Height, D3DFMT_R32F,
                                                                  D3DPOOL_SYSTEMMEM, &systemCopy, nullptr))) {
                LogMessage("Failed to create system memory surface to copy height map.");
                systemCopy = nullptr;
            } else if (FAILED(device->GetRenderTargetData(surface, systemCopy))) {
                LogMessage("System memory copy of height map failed.");
            } else {
                D3DLOCKED_RECT locked{};
                if (SUCCEEDED(systemCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                    CopyFromLockedRows(copy, locked, static_cast<int>(surfaceDesc.Width),
                                       static_cast<int>(surfaceDesc.Height));
                    systemCopy->UnlockRect();
                }
            }
            // All the branches meet here; systemCopy is null in those that made no surface.
            ReleaseDX9(systemCopy);
            surface->Release();
            return;
        }
    }
    // Reached when the direct lock failed, when a default-pool texture is not a plain render
    // target, or when the device or surface could not be had.
    LogMessage(kNotLockable);
}

} // namespace Marova
