/*
 * Draws the water surface through Direct3D 9 effects, either as a screen-space grid split into
 * bands or as a camera-centred patch mesh. Initialize builds the buffers and effects, and Draw
 * then picks one of the two forms for the camera. The patch effect also serves callers that bring
 * their own geometry: they draw between SetPatchShader and UnsetPatchShader, and patchBegun_
 * records whether a pass is open between them. Both forms can draw a second time into a depth
 * texture kept for the context and camera, which interrupts the host's scene and puts back its
 * viewport from savedViewport_.
 */
#include "ProjectedGridDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "DepthTextureDirectX9.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "water/OceanLightingModel.h"
#include "base/ShaderFileNames.h"
#include "wakes/WakeManager.h"
#include "water/WaterModel.h"

#include <algorithm>
#include <cstring>

namespace Marova {

namespace {

// Copies into a vertex or index buffer; offset and size 0 lock the whole of it. The buffer must
// hold at least the given bytes, and a null buffer or a refused lock returns false with nothing
// copied.
template <class Buffer>
bool Fill(Buffer* buffer, const void* data, std::size_t bytes)
{
    void* locked = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &locked, 0))) return false;
    std::memcpy(locked, data, bytes);
    buffer->Unlock();
    return true;
}

} // namespace

// breakingWaves_ is a copy of its own because CreateEffects may clear it when an effect lacks one
// of the breaker parameters.
ProjectedGridDirectX9::ProjectedGridDirectX9(bool breakingWaves)
    : ProjectedGrid(breakingWaves), breakingWaves_(breakingWaves)
{
}

ProjectedGridDirectX9::~ProjectedGridDirectX9()
{
    ReleaseDX9(gridEffect_);
    ReleaseDX9(patchEffect_);
    for (IDirect3DVertexBuffer9*& buffer : bandBuffers_) ReleaseDX9(buffer);
    bandBuffers_.clear();
    ReleaseDX9(gridIndices_);
    ReleaseDX9(patchBuffer_);
    ReleaseDX9(gridDeclaration_);
    ReleaseDX9(patchDeclaration_);
    ReleaseDX9(patchIndices_);
    delete depthTextures_;
    depthTextures_ = nullptr;
    for (IDirect3DStateBlock9* block : savedStates_) block->Release();
    savedStates_.clear();
}

IDirect3DDevice9* ProjectedGridDirectX9::Device() const { return GetDeviceDX9(GetEnvironment()); }

// The base class goes first, since Device() depends on the environment. A failure returns at once
// and leaves what was already created to the destructor. The depth texture map comes last, so
// FindOrCreateDepthTexture returns null until everything else has succeeded.
bool ProjectedGridDirectX9::Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                                       int meshResolution)
{
    if (!ProjectedGrid::Initialize(environment, waterModelType, gridResolution, meshResolution)) return false;
    IDirect3DDevice9* device = Device();
    if (!device) return false;
    D3DCAPS9 caps{};
    // A depth texture is square, so the smaller of the two device limits bounds it. If the
    // capabilities can't be read, the size stays as it was.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)))
        FitDepthTextureSize(static_cast<int>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight)));
    const D3DVERTEXELEMENT9 gridElements[] = {{0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                              D3DDECL_END()};
    if (FAILED(device->CreateVertexDeclaration(gridElements, &gridDeclaration_))) {
        LogMessage("Failed to create vertex declaration.");
        return false;
    }
    if (!BuildBands()) return false;
    if (!CreateEffects()) return false;
    if (!BuildPatchMesh()) return false;
    depthTextures_ = new DepthTextureMap();
    return true;
}

bool ProjectedGridDirectX9::BuildBands()
{
    // Resolutions above 8190 would leave bands of a single row: refused.
    if (!LayOutGridBands(GetGridResolution(), bands_)) {
        LogMessage("Failed to allocate system memory for vertex buffer.");
        return false;
    }
    IDirect3DDevice9* device = Device();
    const D3DPOOL pool = BufferPoolDX9(GetEnvironment());
    // One scratch array is refilled for each band, as all band buffers have the same size. The
    // last buffer may therefore also hold rows beyond the grid, which DrawBands leaves out.
    std::vector<float> points(static_cast<std::size_t>(bands_.verticesPerBand) * 2);
    bandBuffers_.assign(static_cast<std::size_t>(bands_.bandCount), nullptr);
    const UINT bytes = static_cast<UINT>(points.size() * sizeof(float));
    for (int band = 0; band < bands_.bandCount; ++band) {
        FillGridBand(bands_, band, points.data());
        IDirect3DVertexBuffer9*& buffer = bandBuffers_[static_cast<std::size_t>(band)];
        if (FAILED(device->CreateVertexBuffer(bytes, 0, 0, pool, &buffer, nullptr))) {
            LogMessage("Failed to create vertex buffer.");
            buffer = nullptr;
            continue;
        }
        Fill(buffer, points.data(), bytes);
    }
    // Indices count from the first vertex of a band, so a single index buffer fits all of them and
    // only the vertex stream changes between draws.
    const std::vector<std::uint16_t> indices = GridBandIndices(bands_);
    const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(std::uint16_t));
    if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &gridIndices_, nullptr))) {
        LogMessage("Failed to create index buffer.");
        gridIndices_ = nullptr;
        return false;
    }
    return Fill(gridIndices_, indices.data(), indexBytes);
}

bool ProjectedGridDirectX9::BuildPatchMesh()
{
    IDirect3DDevice9* device = Device();
    Environment* environment = GetEnvironment();
    // The declaration reads x, y and -z only. The vertices carry a fourth float, which the 16-byte
    // stride in DrawPatchMesh steps over.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
    device->CreateVertexDeclaration(elements, &patchDeclaration_);
    const int M = GetMeshResolution();
    // Fewer than two points a side enclose no cell, and the strip would have no triangles.
    if (M < 2) return false;
    const CoordinateSystem system = environment->GetCoordinateSystem();
    const std::vector<float> vertices = PatchMeshVertices(M, GetFFTTileSizeY(), GetMeshSize(), GetMeanEarthRadius(),
                                                          system != FLAT_ZUP && system != FLAT_YUP);
    const D3DPOOL pool = BufferPoolDX9(environment);
    patchVertexCount_ = M * M;
    const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(float));
    if (FAILED(device->CreateVertexBuffer(vertexBytes, 0, 0, pool, &patchBuffer_, nullptr))) patchBuffer_ = nullptr;
    Fill(patchBuffer_, vertices.data(), vertexBytes);
    // These indices are 32 bits wide because the mesh is not cut into bands: M = 300 already has
    // 90000 vertices, more than 16 bits can number.
    const std::vector<std::uint32_t> indices = PatchMeshIndices(M);
    patchIndexCount_ = static_cast<int>(indices.size());
    const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(std::uint32_t));
    if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, pool, &patchIndices_, nullptr))) {
        patchIndices_ = nullptr;
        return false;
    }
    return Fill(patchIndices_, indices.data(), indexBytes);
}

// Both effects are created with the same breaker setting before any parameter is looked up. The
// two lookups share breakingWaves_, so a breaker parameter missing from either effect stops the
// breaker uploads for both.
bool ProjectedGridDirectX9::CreateEffects()
{
    Environment* environment = GetEnvironment();
    gridEffect_ = CreateEffectDX9(environment, GetOceanShaderFileName(environment, false, false), breakingWaves_,
                                  D3DXSHADER_PREFER_FLOW_CONTROL, "Failed to compile DX9 grid shader:");
    patchEffect_ = CreateEffectDX9(environment, GetOceanShaderFileName(environment, false, true), breakingWaves_,
                                   D3DXSHADER_PREFER_FLOW_CONTROL, "Failed to compile DX9 grid shader:");
    LookUpGridHandles(gridEffect_, false, breakingWaves_, gridHandles_);
    LookUpGridHandles(patchEffect_, true, breakingWaves_, patchHandles_);
    return gridEffect_ && patchEffect_;
}

std::uint64_t ProjectedGridDirectX9::GetShader(Stream*, Camera*) { return reinterpret_cast<std::uint64_t>(gridEffect_); }

std::uint64_t ProjectedGridDirectX9::GetPatchShader(Stream*, Camera*)
{
    return reinterpret_cast<std::uint64_t>(patchEffect_);
}

bool ProjectedGridDirectX9::ReloadShaders(const UserShaderList&, bool) { return true; }

DepthTextureDirectX9* ProjectedGridDirectX9::FindOrCreateDepthTexture(Stream* context, Camera* camera)
{
    if (!depthTextures_) return nullptr;
    Environment* environment = GetEnvironment();
    const int size = GetDepthTextureSize();
    // Context and camera form the key together, so two cameras drawn on one context don't share a
    // depth texture.
    return depthTextures_->FindOrCreate(std::make_pair(context, camera), [&] {
        return new DepthTextureDirectX9(context, camera, environment, size);
    });
}

std::uint64_t ProjectedGridDirectX9::GetDepthTexture(Stream* context, Camera* camera)
{
    // The request itself may create the texture, so a caller can ask before the first depth pass.
    // The result is 0 when there is none.
    DepthTextureDirectX9* depth = FindOrCreateDepthTexture(context, camera);
    return reinterpret_cast<std::uint64_t>(depth ? depth->GetTexture() : nullptr);
}

// ---- drawing ----

bool ProjectedGridDirectX9::SetWaterStates(bool depthWrites)
{
    IDirect3DDevice9* device = Device();
    // Failure codes have the top bit set, and OR keeps that bit, so one failed call makes the
    // combined result a failure. Its other bits mix several codes and mean nothing on their own.
    HRESULT result = device->SetRenderState(D3DRS_LIGHTING, FALSE);
    result |= device->SetRenderState(D3DRS_CULLMODE, IsDoubleSided() ? D3DCULL_NONE : D3DCULL_CW);
    result |= device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    result |= device->SetRenderState(D3DRS_ZWRITEENABLE, depthWrites ? TRUE : FALSE);
    result |= device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    result |= device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    result |= device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Leaving alpha out of the write mask keeps the alpha already in the target, while colour is
    // still blended.
    if (HasAlphaMask())
        result |= device->SetRenderState(D3DRS_COLORWRITEENABLE,
                                         D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    return SUCCEEDED(result);
}

// Expects the index buffer, the vertex declaration and an open effect pass from its caller; it
// binds only the vertex streams, at 8 bytes for each float2 point.
HRESULT ProjectedGridDirectX9::DrawBands()
{
    IDirect3DDevice9* device = Device();
    HRESULT result = D3D_OK;
    for (int band = 0; band < bands_.bandCount; ++band) {
        device->SetStreamSource(0, bandBuffers_[static_cast<std::size_t>(band)], 0, 8);
        // The last band draws only the rows the grid has.
        const int rows = bands_.RowsOf(band);
        // Row pairs lie in order in the shared index buffer, so a shorter band just draws a prefix
        // of it. With R = 256 the last band has 8 rows: 2048 vertices and 514 x 7 - 2 = 3596
        // primitives.
        result = device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, static_cast<UINT>(rows * bands_.resolution), 0,
                                              static_cast<UINT>(bands_.PrimitivesFor(rows)));
    }
    return result;
}

// Binds all of its own geometry, so it can run again unchanged for the depth pass. A strip of n
// indices holds n - 2 triangles: M = 256 gives 131070 indices and 131068 primitives.
void ProjectedGridDirectX9::DrawPatchMesh()
{
    IDirect3DDevice9* device = Device();
    device->SetIndices(patchIndices_);
    device->SetVertexDeclaration(patchDeclaration_);
    device->SetStreamSource(0, patchBuffer_, 0, 16);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, static_cast<UINT>(patchVertexCount_), 0,
                                 static_cast<UINT>(patchIndexCount_ - 2));
}

// Repeats a draw into the depth texture. It must be called inside the host's scene with a pass of
// the given effect open, and it returns in the same state. Scenes can't nest, so the host's is
// ended before the depth scene begins and reopened after it. The depth-only flag stays set on the
// effect until the next UploadGridParameters writes false.
template <typename DrawGeometry>
void ProjectedGridDirectX9::DepthPass(ID3DXEffect* effect, DepthTextureDirectX9* depth, DrawGeometry draw)
{
    IDirect3DDevice9* device = Device();
    const GridHandlesDX9& handles = effect == gridEffect_ ? gridHandles_ : patchHandles_;
    if (handles[kDepthOnly]) effect->SetBool(handles[kDepthOnly], TRUE);
    // Parameters changed while a pass is open reach the device only through CommitChanges; without
    // it the draw would still use the colour output.
    effect->CommitChanges();
    device->GetViewport(&savedViewport_);
    const DWORD size = static_cast<DWORD>(depth->GetSize());
    // The depth viewport goes with the switch to the depth target: set on
    // the host's target first it could exceed a smaller back buffer.
    const D3DVIEWPORT9 viewport = {0, 0, size, size, savedViewport_.MinZ, savedViewport_.MaxZ};
    device->EndScene();
    depth->BeginDepthScene(&viewport);
    // Only the colour target is cleared, to 1 in each channel, so texels without water keep that
    // value.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    draw();
    depth->EndDepthScene();
    device->BeginScene();
    // Changing the render target in Direct3D 9 resets the viewport to the whole surface, so the
    // host's viewport is put back last.
    device->SetViewport(&savedViewport_);
}

void ProjectedGridDirectX9::Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
                                 Camera* camera)
{
    if (UseMesh(camera)) DrawMesh(time, depthWrites, aboveWater, depthPass, context, camera);
    else DrawProjected(time, depthWrites, aboveWater, depthPass, context, camera);
}

void ProjectedGridDirectX9::DrawProjected(double time, bool depthWrites, bool aboveWater, bool depthPass,
                                          Stream* context, Camera* camera)
{
    WaterModel* waterModel = GetWaterModel();
    OceanLightingModel* lightingModel = GetLightingModel();
    WakeManager* wakeManager = GetWakeManager();
    IDirect3DDevice9* device = Device();
    if (!waterModel || !lightingModel || !wakeManager || !gridEffect_ || !device) return;
    UINT passes = 0;
    // Only pass 0 is drawn, whatever number of passes is reported.
    if (FAILED(gridEffect_->Begin(&passes, 0))) {
        LogMessage("Failed to begin DX9 grid effect");
        return;
    }
    if (FAILED(gridEffect_->BeginPass(0))) {
        LogMessage("Failed to begin DX9 grid pass");
        gridEffect_->End();
        return;
    }
    // Every way out closes the pass, so the next frame can begin it again.
    auto finish = [this] {
        gridEffect_->EndPass();
        gridEffect_->End();
    };
    // The tests run from left to right and stop at the first failure, so later preparations may
    // not have run when the draw is given up. They sit inside the open pass, which is why finish
    // is needed on this way out.
    if (!UploadGridParameters(gridEffect_, gridHandles_, *this, breakingWaves_, aboveWater, nullptr, camera)
        || !waterModel->PrepShaders(time, context, camera) || !wakeManager->PrepShaders(context, camera)
        || !lightingModel->PrepShaders(context) || bandBuffers_.empty() || !gridIndices_) {
        finish();
        return;
    }
    if (!SetWaterStates(depthWrites)) LogMessage("Failed to set render states for projected grid.");
    if (FAILED(device->SetIndices(gridIndices_))) LogMessage("Failed to set index buffer.");
    if (FAILED(device->SetVertexDeclaration(gridDeclaration_))) LogMessage("Failed to set vertex declaration.");
    // Sends the values set since BeginPass, by the upload and the three PrepShaders calls, to the
    // device before the first draw.
    gridEffect_->CommitChanges();
    if (wireframe_) device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    const HRESULT drawn = DrawBands();
    // Fill mode and depth writes are put back before the depth pass, so that pass draws solid
    // triangles with depth writes on even if the colour draw used neither.
    if (wireframe_) device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (FAILED(drawn)) LogMessage("DrawIndexedPrimitive failed.");
    if (depthPass) {
        DepthTextureDirectX9* depth = FindOrCreateDepthTexture(context, camera);
        if (depth && depth->HasRenderTarget()) DepthPass(gridEffect_, depth, [this] { DrawBands(); });
    }
    finish();
}

void ProjectedGridDirectX9::DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context,
                                     Camera* camera)
{
    IDirect3DDevice9* device = Device();
    Matrix4 meshMatrix;
    ComputeMeshMatrix(meshMatrix, camera);
    // The depth argument is false and the caller's wish goes in as decalPass, which has no effect
    // on its own. The patch shader thus stays on the host's target, and DepthPass below handles
    // the depth texture after the colour draw.
    if (!SetPatchShader(time, 16, 0, false, &meshMatrix, aboveWater, false, depthPass, context, camera)) {
        // SetPatchShader can return false with its pass already open, for example after a failed
        // upload. patchBegun_ tells that case from one where nothing was begun.
        if (patchBegun_) UnsetPatchShader(false, depthPass, context, camera);
        return;
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetWaterStates(depthWrites);
    if (wireframe_) device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawPatchMesh();
    if (depthPass) {
        DepthTextureDirectX9* depth = FindOrCreateDepthTexture(context, camera);
        if (depth && depth->HasRenderTarget()) DepthPass(patchEffect_, depth, [this] { DrawPatchMesh(); });
    }
    UnsetPatchShader(false, depthPass, context, camera);
    if (wireframe_) device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

// Opens the patch effect for geometry the caller draws, leaving the pass open until
// UnsetPatchShader. With depthPass and decalPass both set, drawing goes to the depth texture
// instead of the host's target; depthPass alone is refused before anything is touched.
bool ProjectedGridDirectX9::SetPatchShader(double, int, int, bool, const Matrix4* modelMatrix, bool aboveWater,
                                           bool depthPass, bool decalPass, Stream* context, Camera* camera)
{
    if (depthPass && !decalPass) return false;
    WaterModel* waterModel = GetWaterModel();
    OceanLightingModel* lightingModel = GetLightingModel();
    WakeManager* wakeManager = GetWakeManager();
    if (!waterModel || !lightingModel || !wakeManager) return false;
    // Preparation comes before Begin here, so a failure can return without a pass to close.
    if (!waterModel->PrepPatchShaders(context, camera) || !wakeManager->PrepPatchShaders(context, camera)
        || !lightingModel->PrepPatchShaders(context))
        return false;
    IDirect3DDevice9* device = Device();
    if (!patchEffect_ || !device) return false;
    UINT passes = 0;
    if (FAILED(patchEffect_->Begin(&passes, 0))) {
        LogMessage("Failed to begin DX9 patch effect");
        return false;
    }
    if (FAILED(patchEffect_->BeginPass(0))) {
        LogMessage("Failed to begin DX9 patch pass");
        patchEffect_->End();
        return false;
    }
    // From here on false no longer means that nothing was begun: a failed upload or render state
    // still runs to the end and leaves the pass open for UnsetPatchShader.
    patchBegun_ = true;
    // Copied into a local so that the upload always gets a non-null matrix; a caller that passes
    // null gets a default-constructed one.
    const Matrix4 model = modelMatrix ? *modelMatrix : Matrix4();
    bool ok = UploadGridParameters(patchEffect_, patchHandles_, *this, breakingWaves_, aboveWater, &model, camera);
    HRESULT states = device->SetRenderState(D3DRS_LIGHTING, FALSE);
    states |= device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states |= device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    states |= device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ok = ok && SUCCEEDED(states);
    if (depthPass && decalPass) {
        DepthTextureDirectX9* depth = FindOrCreateDepthTexture(context, camera);
        // Without a target no depth scene can begin, so the pass is closed here and the flag
        // cleared, which leaves nothing for UnsetPatchShader to undo.
        if (!depth || !depth->HasRenderTarget()) {
            patchEffect_->EndPass();
            patchEffect_->End();
            patchBegun_ = false;
            return false;
        }
        if (patchHandles_[kDepthOnly]) patchEffect_->SetBool(patchHandles_[kDepthOnly], TRUE);
        // UnsetPatchShader needs this viewport later. DepthPass stores into the same member, so
        // the two kinds of depth drawing must not overlap.
        device->GetViewport(&savedViewport_);
        const DWORD size = static_cast<DWORD>(depth->GetSize());
        const D3DVIEWPORT9 viewport = {0, 0, size, size, savedViewport_.MinZ, savedViewport_.MaxZ};
        // The host's scene stays ended while the caller draws. UnsetPatchShader reopens it, so it
        // has to be called with the same depthPass and decalPass values, context and camera.
        device->EndScene();
        depth->BeginDepthScene(&viewport);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    }
    // Comes after the depth-only flag so that one commit covers both the uploaded values and the
    // flag.
    patchEffect_->CommitChanges();
    return ok;
}

// Lets a caller move to another patch between SetPatchShader and UnsetPatchShader without
// repeating the full upload. The commit is what makes the next draw use the new matrix.
bool ProjectedGridDirectX9::SetPatchMatrix(const Matrix4& modelMatrix, Stream*, Camera*)
{
    if (!patchEffect_ || !patchHandles_[kModelMatrix]) return false;
    const D3DXMATRIX matrix = ToD3DXMatrix(modelMatrix);
    const HRESULT result = patchEffect_->SetMatrix(patchHandles_[kModelMatrix], &matrix);
    patchEffect_->CommitChanges();
    return SUCCEEDED(result);
}

bool ProjectedGridDirectX9::UnsetPatchShader(bool depthPass, bool decalPass, Stream* context, Camera* camera)
{
    if (depthPass) {
        if (!decalPass) return true;  // SetPatchShader began nothing
        DepthTextureDirectX9* depth = FindOrCreateDepthTexture(context, camera);
        if (depth && depth->HasRenderTarget()) {
            // Reverses SetPatchShader: the depth scene ends first, then the host's scene is
            // reopened, and its viewport follows once the target has changed.
            depth->EndDepthScene();
            Device()->BeginScene();
            Device()->SetViewport(&savedViewport_);
        }
    }
    // The flag makes a second call harmless for the effect, as the pass is ended only once.
    if (patchBegun_) {
        patchEffect_->EndPass();
        patchEffect_->End();
        patchBegun_ = false;
    }
    return true;
}

// ---- device loss ----

void ProjectedGridDirectX9::D3D9DeviceLost()
{
    // Direct3D 9Ex devices keep their resources through a reset, so there is nothing to let go. On
    // plain devices this has to run before the reset, which fails while resources of the default
    // pool are alive.
    if (IsDirectX9Ex(GetEnvironment())) return;
    HRESULT result = D3D_OK;
    if (gridEffect_) result |= gridEffect_->OnLostDevice();
    if (patchEffect_) result |= patchEffect_->OnLostDevice();
    if (FAILED(result)) LogMessage("Failed to execute OnLostDevice on the DX9 grid effect.");
    if (GetWaterModel()) GetWaterModel()->D3D9DeviceLost();
    // Render targets live in the default pool, so each depth texture is told too. The band and
    // patch buffers are not touched here or in D3D9DeviceReset, so BufferPoolDX9 must give them a
    // pool that survives a reset.
    if (depthTextures_)
        for (DepthTextureDirectX9* depth : depthTextures_->GetValues()) depth->Lost();
}

void ProjectedGridDirectX9::D3D9DeviceReset()
{
    Environment* environment = GetEnvironment();
    // The same test as in D3D9DeviceLost keeps the two calls paired: effects that were not told of
    // a loss are not told of a reset either.
    if (IsDirectX9Ex(environment)) return;
    HRESULT result = D3D_OK;
    if (gridEffect_) result |= gridEffect_->OnResetDevice();
    if (patchEffect_) result |= patchEffect_->OnResetDevice();
    if (FAILED(result)) LogMessage("Failed to execute OnResetDevice on the DX9 grid effect.");
    if (GetWaterModel()) GetWaterModel()->D3D9DeviceReset();
    // The size is asked for again, so the depth textures come back at the grid's current setting
    // rather than the one they were created with.
    if (depthTextures_)
        for (DepthTextureDirectX9* depth : depthTextures_->GetValues()) depth->Reset(environment, GetDepthTextureSize());
}

} // namespace Marova
