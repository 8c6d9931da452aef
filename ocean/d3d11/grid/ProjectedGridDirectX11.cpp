/*
 * Draws the ocean surface with Direct3D 11 and lends its shading to the host's own geometry.
 * Initialize builds the fixed pipeline states and the vertex and index buffers; after that a draw
 * resolves the device context, finds the container for the (context, camera) pair, uploads
 * parameters, lets the water, wake and lighting models add theirs, and applies the effect last.
 * SetPatchShader and UnsetPatchShader bracket host drawing, as PushState and PopState bracket the
 * ocean's. Containers are shared under a mutex and freed when their context ends or the grid is
 * destroyed.
 */
#include "ProjectedGridDirectX11.h"

#include "DepthTextureDirectX11.h"
#include "GridGeometryDirectX11.h"
#include "ProjectedGridContextFXDirectX11.h"
#include "SavedRenderTargetsDirectX11.h"
#include "d3d11/base/ContextHolderDirectX11.h"
#include "d3d11/base/ContextReleaseWatchesDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/StateDescriptionsDirectX11.h"
#include "d3d11/wakes/WakeManagerDirectX11.h"
#include "d3d11/water/FFTWaterModelDirectX11.h"
#include "d3d11/water/OceanLightingModelDirectX11.h"


#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "water/OceanLightingModel.h"
#include "wakes/WakeManager.h"

#include <new>
#include <vector>

namespace Marova {

namespace {

// None of the blend modes used here reads the blend factor, but Direct3D takes a null pointer to
// mean ones, so the zeros are passed explicitly.
const FLOAT kZeroBlendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// How the water, wake and lighting models are handed a container.
Stream* AsContextRecord(ProjectedGridDirectX11ContextFX* container)
{
    // Only the pointer's type changes: there is no Stream behind it, so a receiver has to cast it
    // back to the container before using it.
    return reinterpret_cast<Stream*>(container);
}

// Makes a default-usage buffer with its contents in place from the start. A null device and a
// failed creation both come back as null, so callers have a single test to make; the caller owns
// the returned reference.
ID3D11Buffer* CreateFilledBuffer(ID3D11Device* device, UINT bind, const void* data, std::size_t bytes)
{
    D3D11_BUFFER_DESC description = {};
    description.ByteWidth = static_cast<UINT>(bytes);
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = bind;
    // Direct3D copies this memory during CreateBuffer, so the caller's vector may be freed as soon
    // as the call returns.
    D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    if (!device || FAILED(device->CreateBuffer(&description, &initial, &buffer))) return nullptr;
    return buffer;
}

} // namespace

// The watches get this grid's address as their user pointer, and OnContextReleased casts it back,
// so they must not outlive the grid.
ProjectedGridDirectX11::ProjectedGridDirectX11(bool breakingWaves)
    : ProjectedGrid(breakingWaves), containersMutex_(CreateMutexCell()),
      contextWatches_(new ContextReleaseWatchesDX11(&OnContextReleased, this))
{
}

ProjectedGridDirectX11::~ProjectedGridDirectX11()
{
    // No context's end may reach a grid on its way out.
    delete contextWatches_;
    SafeRelease(gridVertexBuffer_);
    SafeRelease(gridIndexBuffer_);
    SafeRelease(depthState_);
    SafeRelease(noDepthWriteState_);
    SafeRelease(solidClockwise_);
    SafeRelease(solidCounterClockwise_);
    SafeRelease(wireframeCounterClockwise_);
    SafeRelease(wireframeClockwise_);
    SafeRelease(blendState_);
    SafeRelease(meshVertexBuffer_);
    SafeRelease(meshIndexBuffer_);
    delete depthTextures_;
    {
        // Deleting a container releases its effects and input layouts. The watches are already
        // gone, so ReleaseContextData can no longer be started by them while the map is emptied.
        MutexLock lock(containersMutex_);
        for (auto& entry : containers_) delete entry.second;
        containers_.clear();
    }
    DestroyMutexCell(containersMutex_);
    // Snapshots still here come from PushState calls that had no matching PopState; they are freed
    // without being put back on a context.
    for (D3D11StateSnapshot* snapshot : savedStates_) delete snapshot;
    savedStates_.clear();
    delete patchDepthTargets_;
}

ID3D11Device* ProjectedGridDirectX11::GetDevice() const
{
    return GetDeviceDX11(GetEnvironment());
}

// The steps run in a fixed order and stop at the first failure. The base class goes first because
// it receives the environment, and GetDevice, which each later step needs, asks for the device
// through it.
bool ProjectedGridDirectX11::Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                                        int meshResolution)
{
    if (!ProjectedGrid::Initialize(environment, waterModelType, gridResolution, meshResolution)) return false;
    // The depth texture's size is fitted to the device's largest texture side before any depth
    // texture is made, since GetDepthTextureRecord passes that size on when it creates one.
    FitDepthTextureSize(LargestTextureSideDX11(GetDevice()));
    if (!CreateStates()) return false;
    if (!CreateGridBuffers(gridResolution)) return false;
    if (!CreateMeshBuffers(meshResolution)) return false;
    // False is the default when the configuration has no such setting. The value is read here and
    // not per call, so PushState and PopState agree on whether a snapshot is kept.
    avoidStalls_ = false;
    Configuration::GetBool("avoid-dx11-stalls", &avoidStalls_);
    // A repeated Initialize drops the textures made for the earlier size; new ones are made when a
    // pair next asks for its own.
    delete depthTextures_;
    depthTextures_ = new ContextDataMapDX11<DepthTextureDirectX11>();
    return depthTextures_ != nullptr;
}

// Builds the immutable state objects that SetDrawStates later chooses from. Near clip,
// double-sidedness and the alpha mask are read once here, so a later change to them does not reach
// these objects; wireframe is chosen at draw time, because both fill modes are made.
bool ProjectedGridDirectX11::CreateStates()
{
    ID3D11Device* device = GetDevice();
    // Reversed depth puts the near plane at 1.
    D3D11_DEPTH_STENCIL_DESC depth = DepthStateDescDX11(
        D3D11_DEPTH_WRITE_MASK_ALL, GetNearClip() == 1.0 ? D3D11_COMPARISON_GREATER_EQUAL : D3D11_COMPARISON_LESS_EQUAL);
    if (!device || FAILED(device->CreateDepthStencilState(&depth, &depthState_))) {
        LogMessage("Could not create depth stencil state for DX11 grid.");
        return false;
    }
    // The second state differs in the write mask alone: the sea is still hidden by nearer geometry
    // but leaves the depth buffer as it was.
    depth.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    if (FAILED(device->CreateDepthStencilState(&depth, &noDepthWriteState_))) {
        LogMessage("Could not create depth stencil state for DX11 grid with no depth writes.");
        return false;
    }

    // A double-sided surface drops culling, so it stays visible from both sides whichever winding
    // state is bound.
    const D3D11_CULL_MODE cull = IsDoubleSided() ? D3D11_CULL_NONE : D3D11_CULL_BACK;
    D3D11_RASTERIZER_DESC raster = SolidRasterizerDescDX11(cull, false);
    D3D11_RASTERIZER_DESC counterClockwise = SolidRasterizerDescDX11(cull, true);
    if (FAILED(device->CreateRasterizerState(&raster, &solidClockwise_)) ||
        FAILED(device->CreateRasterizerState(&counterClockwise, &solidCounterClockwise_))) {
        LogMessage("Could not create solid rasterizer state for DX11 grid.");
        return false;
    }
    // The same two descriptions are reused with another fill mode, so culling and winding match
    // between the solid and wireframe versions of a state.
    raster.FillMode = D3D11_FILL_WIREFRAME;
    counterClockwise.FillMode = D3D11_FILL_WIREFRAME;
    if (FAILED(device->CreateRasterizerState(&counterClockwise, &wireframeCounterClockwise_)) ||
        FAILED(device->CreateRasterizerState(&raster, &wireframeClockwise_))) {
        LogMessage("Could not create wireframe rasterizer state for DX11 grid.");
        return false;
    }

    // Ordinary transparency over what the target already holds: a source alpha of 0.25 takes a
    // quarter of the colour from the sea and three quarters from the scene. HasAlphaMask decides
    // which channels are written.
    const D3D11_BLEND_DESC blend =
        BlendDescDX11(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_ZERO,
                      ColorWriteMaskDX11(HasAlphaMask()));
    if (FAILED(device->CreateBlendState(&blend, &blendState_))) {
        blendState_ = nullptr;
        LogMessage("Could not create blend state for DX11 grid.");
        return false;
    }
    return true;
}

// Generates the screen-space lattice in system memory and copies it to the GPU. Running out of
// memory in either generator is caught and turned into a false result, so the exception does not
// reach the host.
bool ProjectedGridDirectX11::CreateGridBuffers(int resolution)
{
    std::vector<float> vertices;
    try {
        vertices = MakeScreenGridVertices(resolution);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for vertex buffer.");
        return false;
    }
    std::vector<std::uint32_t> indices;
    try {
        indices = MakeLatticeStripIndices(resolution);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for index buffer.");
        return false;
    }
    // Each grid vertex is two floats, so 200 floats make 100 vertices. This matches the 8-byte
    // stride in Draw.
    gridVertexCount_ = static_cast<UINT>(vertices.size() / 2);
    gridIndexCount_ = static_cast<UINT>(indices.size());

    ID3D11Device* device = GetDevice();
    // A failed vertex buffer does not stop the index buffer from being tried, so the log names
    // both when both fail.
    bool created = true;
    gridVertexBuffer_ = CreateFilledBuffer(device, D3D11_BIND_VERTEX_BUFFER, vertices.data(),
                                           vertices.size() * sizeof(float));
    if (!gridVertexBuffer_) {
        LogMessage("Failed to create vertex buffer.");
        created = false;
    }
    gridIndexBuffer_ = CreateFilledBuffer(device, D3D11_BIND_INDEX_BUFFER, indices.data(),
                                          indices.size() * sizeof(std::uint32_t));
    if (!gridIndexBuffer_) {
        LogMessage("Failed to create index buffer.");
        created = false;
    }
    return created;
}

// Builds the patch mesh used near a low camera. Tile length, mesh size and earth shape are baked
// into the vertices, so the mesh keeps the values that held when this ran; its place under the
// camera comes later, from the matrix in DrawMesh.
bool ProjectedGridDirectX11::CreateMeshBuffers(int resolution)
{
    PatchMeshShape shape;
    shape.resolution = resolution;
    shape.tileLength = GetFFTTileSizeY();
    shape.meshSize = GetMeshSize();
    shape.roundEarth = !IsFlat();
    shape.earthRadius = GetMeanEarthRadius();
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    try {
        vertices = MakePatchMeshVertices(shape);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for vertex buffer.");
        return false;
    }
    try {
        indices = MakeLatticeStripIndices(resolution);
    } catch (const std::bad_alloc&) {
        LogMessage("Failed to allocate system memory for index buffer.");
        return false;
    }
    // Mesh vertices have four floats, so 400 floats make 100 vertices, in step with the 16-byte
    // stride in DrawMesh. The grid's vertices have two.
    meshVertexCount_ = static_cast<int>(vertices.size() / 4);
    meshIndexCount_ = static_cast<int>(indices.size());

    ID3D11Device* device = GetDevice();
    bool created = true;
    meshVertexBuffer_ = CreateFilledBuffer(device, D3D11_BIND_VERTEX_BUFFER, vertices.data(),
                                           vertices.size() * sizeof(float));
    if (!meshVertexBuffer_) {
        LogMessage("Failed to create vertex buffer.");
        created = false;
    }
    meshIndexBuffer_ = CreateFilledBuffer(device, D3D11_BIND_INDEX_BUFFER, indices.data(),
                                          indices.size() * sizeof(std::uint32_t));
    if (!meshIndexBuffer_) {
        LogMessage("Failed to create index buffer.");
        created = false;
    }
    return created;
}

ID3D11RasterizerState* ProjectedGridDirectX11::GetRasterizerState(bool wireframe, bool clockwise) const
{
    if (wireframe) return clockwise ? wireframeClockwise_ : wireframeCounterClockwise_;
    return clockwise ? solidClockwise_ : solidCounterClockwise_;
}

// The lock is held across the lookup and the construction, so two threads asking for the same pair
// cannot build it twice. Construction compiles the effects, which makes the first call for a pair
// far slower than later ones. The grid keeps ownership of the result, which is valid until its
// context is released or the grid is destroyed.
ProjectedGridDirectX11ContextFX* ProjectedGridDirectX11::GetEffectContainer(ID3D11DeviceContext* context,
                                                                            Camera* camera)
{
    MutexLock lock(containersMutex_);
    const PairKey key(context, camera);
    auto found = containers_.find(key);
    if (found != containers_.end()) return found->second;
    ProjectedGridDirectX11ContextFX* container = new ProjectedGridDirectX11ContextFX(context, camera, this);
    if (!container) return nullptr;
    containers_.emplace(key, container);
    // From here on the end of this context leads to OnContextReleased, which frees the container.
    // Without the watch, a new context at the same address would find the old one's container.
    if (contextWatches_) contextWatches_->Watch(context);
    return container;
}

void ProjectedGridDirectX11::OnContextReleased(void* grid, ID3D11DeviceContext* context)
{
    static_cast<ProjectedGridDirectX11*>(grid)->ReleaseContextData(context);
}

// Works in two phases: matching containers are taken out of the map under the lock, then the
// models forget them and they are deleted with the lock released. The models' code thus never runs
// from here while the mutex is held. The context serves as a key and is not called.
void ProjectedGridDirectX11::ReleaseContextData(ID3D11DeviceContext* context)
{
    std::vector<ProjectedGridDirectX11ContextFX*> gone;
    {
        MutexLock lock(containersMutex_);
        for (auto entry = containers_.begin(); entry != containers_.end();) {
            if (entry->first.first != context) {
                ++entry;
                continue;
            }
            gone.push_back(entry->second);
            // Erase returns the next entry, so the loop steps forward itself only for entries it
            // keeps.
            entry = containers_.erase(entry);
        }
    }
    // The casts give null for a missing model or one of another kind, and that model is then
    // skipped.
    auto* water = dynamic_cast<FFTWaterModelDirectX11*>(GetWaterModel());
    auto* lighting = dynamic_cast<OceanLightingModelDirectX11*>(GetLightingModel());
    auto* wakes = dynamic_cast<WakeManagerDirectX11*>(GetWakeManager());
    for (ProjectedGridDirectX11ContextFX* container : gone) {
        // The models key their records on the container's address, so they must drop them before
        // the delete; a later container could be given the same address.
        if (water) water->ForgetContainer(container);
        if (lighting) lighting->ForgetContainer(container);
        if (wakes) wakes->ForgetContainer(container);
        delete container;
    }
}

// Gives null before Initialize has made the map. The device and size are captured for the creation
// callback, so they matter only when a record is made for the pair.
DepthTextureDirectX11* ProjectedGridDirectX11::GetDepthTextureRecord(ID3D11DeviceContext* context, Camera* camera)
{
    if (!depthTextures_) return nullptr;
    ID3D11Device* device = GetDevice();
    const int size = GetDepthTextureSize();
    return depthTextures_->FindOrCreate(PairKey(context, camera),
                                        [device, size] { return new DepthTextureDirectX11(device, size); });
}

// Binds the rasterizer, depth and blend states for one draw. They replace whatever the host had
// bound and stay on the context afterwards, which is why the host brackets the ocean with
// PushState and PopState.
void ProjectedGridDirectX11::SetDrawStates(ID3D11DeviceContext* context, bool depthWrites, bool clockwise)
{
    context->RSSetState(GetRasterizerState(IsWireframe(), clockwise));
    context->OMSetDepthStencilState(GetDepthState(depthWrites), 0);
    context->OMSetBlendState(blendState_, kZeroBlendFactor, 0xffffffff);
}

// Lets the three models write into the container's effect, water first, then wakes, then lighting;
// the first refusal ends the chain and the caller draws nothing. It must run before the effect is
// applied, since values set later would miss the draw.
bool ProjectedGridDirectX11::PrepareModels(double time, ProjectedGridDirectX11ContextFX* container, Camera* camera,
                                           bool patch)
{
    FFTWaterModelDirectX11* water = dynamic_cast<FFTWaterModelDirectX11*>(GetWaterModel());
    OceanLightingModel* lighting = GetLightingModel();
    WakeManager* wakes = GetWakeManager();
    if (!water || !lighting || !wakes) return false;
    if (patch)
        return water->PrepPatchShaders(time, container) && wakes->PrepPatchShaders(AsContextRecord(container), camera) &&
               lighting->PrepPatchShaders(container);
    return water->PrepShaders(time, container) && wakes->PrepShaders(AsContextRecord(container), camera) &&
           lighting->PrepShaders(container);
}

// Takes the mesh path when UseMesh asks for it, otherwise draws the grid: parameters, models,
// effect, buffers, states, then the indexed draw. Any failed step before the draw returns without
// drawing, as stale shader values would give a wrong sea.
void ProjectedGridDirectX11::Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* hostContext,
                                  Camera* camera)
{
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    ID3D11DeviceContext* context = holder.Get();
    if (!context) return;
    ProjectedGridDirectX11ContextFX* container = GetEffectContainer(context, camera);
    if (!container) return;

    if (UseMesh(camera)) {
        DrawMesh(time, depthWrites, aboveWater, depthPass, context, camera, container);
        return;
    }

    if (!GetWaterModel() || !GetLightingModel() || !GetWakeManager()) return;
    if (!container->SetGridParameters(aboveWater, camera)) return;
    if (!PrepareModels(time, container, camera, false)) return;
    if (!GetEnvironment() || !gridVertexBuffer_ || !gridIndexBuffer_ || !container->ApplyGrid()) return;

    // Two 32-bit floats per vertex, as the grid's input layout declares.
    const UINT stride = 8;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &gridVertexBuffer_, &stride, &offset);
    context->IASetIndexBuffer(gridIndexBuffer_, DXGI_FORMAT_R32_UINT, 0);
    SetDrawStates(context, depthWrites, true);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context->DrawIndexed(gridIndexCount_, 0, 0);

    // Second pass for the decals: the buffers, strip topology and states are still bound from the
    // colour draw, so only the shader's flag and the render targets change. The flag test comes
    // first because ApplyGridDepth sets that variable unchecked.
    if (depthPass && container->GridDepthOnlyValid()) {
        DepthTextureDirectX11* depth = GetDepthTextureRecord(context, camera);
        if (depth && depth->GetView()) {
            container->ApplyGridDepth();
            SavedRenderTargets saved;
            // The targets must be saved before Begin replaces them; Restore then hands the host
            // its own targets back.
            saved.Save(context);
            depth->Begin(context);
            context->DrawIndexed(gridIndexCount_, 0, 0);
            saved.Restore(context);
        }
    }
    // Rasterizer state stays on the context after a draw, so leaving wireframe bound would carry
    // over to whatever is drawn next.
    if (IsWireframe()) context->RSSetState(solidClockwise_);
}

// Draws the prebuilt mesh through the same patch shading that the host's geometry uses, so the
// model, parameter and effect checks are made inside SetPatchShader. The mesh uses the
// counter-clockwise states, unlike the grid.
void ProjectedGridDirectX11::DrawMesh(double time, bool depthWrites, bool aboveWater, bool depthPass,
                                      ID3D11DeviceContext* context, Camera* camera,
                                      ProjectedGridDirectX11ContextFX* container)
{
    const UINT stride = 16;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &meshVertexBuffer_, &stride, &offset);
    context->IASetIndexBuffer(meshIndexBuffer_, DXGI_FORMAT_R32_UINT, 0);
    SetDrawStates(context, depthWrites, false);

    Matrix4 meshMatrix;
    ComputeMeshMatrix(meshMatrix, camera);
    // The context is already resolved, so it is passed on as the host handle and the patch path
    // works on the same context and container.
    Stream* stream = reinterpret_cast<Stream*>(context);
    // Without the patch shading the mesh would be drawn with whatever the
    // pipeline holds: it is not drawn.
    if (SetPatchShader(time, 16, 0, false, &meshMatrix, aboveWater, false, depthPass, stream, camera)) {
        context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        context->DrawIndexed(static_cast<UINT>(meshIndexCount_), 0, 0);

        // SetPatchShader was told that this is no depth pass, and got the depth request as its
        // decal argument. The depth draw is done here instead, with targets saved and restored
        // locally rather than in patchDepthTargets_.
        if (depthPass && container->PatchDepthOnlyValid()) {
            DepthTextureDirectX11* depth = GetDepthTextureRecord(context, camera);
            if (depth && depth->GetView()) {
                SavedRenderTargets saved;
                saved.Save(context);
                depth->Begin(context);
                container->ApplyPatchDepth();
                context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
                context->DrawIndexed(static_cast<UINT>(meshIndexCount_), 0, 0);
                saved.Restore(context);
            }
        }
    }
    if (IsWireframe()) context->RSSetState(solidClockwise_);
    UnsetPatchShader(false, depthPass, stream, camera);
}

// Prepares the context so that the host can draw its own geometry as sea; nothing is drawn here.
// False means the shading is not ready and the host should not draw with it. After a depth pass
// the host must call UnsetPatchShader to get its render targets back.
bool ProjectedGridDirectX11::SetPatchShader(double time, int vertexStride, int, bool, const Matrix4* modelMatrix,
                                            bool aboveWater, bool depthPass, bool decalsVisible, Stream* hostContext,
                                            Camera* camera)
{
    // The depth texture is there for decals, so a depth pass without visible decals has no work to
    // do.
    if (depthPass && !decalsVisible) return false;
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    ID3D11DeviceContext* context = holder.Get();
    if (!context) return false;
    ProjectedGridDirectX11ContextFX* container = GetEffectContainer(context, camera);
    if (!container) return false;
    // This has to come before SetPatchParameters: it creates the input layout, and the upload
    // refuses to run without one.
    container->SetPatchVertexStride(vertexStride);

    if (!GetWaterModel() || !GetLightingModel() || !GetWakeManager()) return false;
    const Matrix4 model = modelMatrix ? *modelMatrix : Matrix4();
    if (!container->SetPatchParameters(model, aboveWater, camera)) return false;
    if (!PrepareModels(time, container, camera, true)) return false;
    if (!GetEnvironment() || !gridVertexBuffer_ || !gridIndexBuffer_ || !container->HasPatchEffect()) return false;
    if (!container->ApplyPatch()) return false;

    if (depthPass && decalsVisible) {
        DepthTextureDirectX11* depth = GetDepthTextureRecord(context, camera);
        if (depth && depth->GetView() && container->PatchDepthOnlyValid()) {
            // The host draws into the depth texture until UnsetPatchShader.
            if (!patchDepthTargets_) {
                // Saved only when nothing is held yet. On a second depth pass before
                // UnsetPatchShader, the bound target is already the depth texture, and saving
                // again would lose the host's own targets.
                patchDepthTargets_ = new SavedRenderTargets();
                if (patchDepthTargets_) patchDepthTargets_->Save(context);
            }
            depth->Begin(context);
            // The writing depth state is forced here, because this pass exists to record depth
            // whatever state the host had bound.
            context->OMSetDepthStencilState(depthState_, 0);
            container->ApplyPatchDepth();
        }
    }
    return true;
}

// Goes by the saved targets, not by the flags passed in, so after a plain colour pass or on a
// second call in a row there is nothing to undo and it returns true at once.
bool ProjectedGridDirectX11::UnsetPatchShader(bool, bool, Stream* hostContext, Camera*)
{
    if (!patchDepthTargets_) return true;
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (holder.Get()) patchDepthTargets_->Restore(holder.Get());
    delete patchDepthTargets_;
    patchDepthTargets_ = nullptr;
    return true;
}

// Moves the patch between host draws without repeating the whole upload. The other parameters keep
// the values that the last SetPatchShader gave the effect, so that call has to come first.
bool ProjectedGridDirectX11::SetPatchMatrix(const Matrix4& modelMatrix, Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!holder.Get()) return false;
    ProjectedGridDirectX11ContextFX* container = GetEffectContainer(holder.Get(), camera);
    return container && container->SetModelMatrix(modelMatrix);
}

// Asking for the handle builds the pair's container, effects included, if there is none yet. The
// container keeps ownership of the effect, so the handle is good only as long as the container.
std::uint64_t ProjectedGridDirectX11::GetShader(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!holder.Get()) return 0;
    ProjectedGridDirectX11ContextFX* container = GetEffectContainer(holder.Get(), camera);
    return container ? reinterpret_cast<std::uintptr_t>(container->GetGridEffect()) : 0;
}

std::uint64_t ProjectedGridDirectX11::GetPatchShader(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!holder.Get()) return 0;
    ProjectedGridDirectX11ContextFX* container = GetEffectContainer(holder.Get(), camera);
    return container ? reinterpret_cast<std::uintptr_t>(container->GetPatchEffect()) : 0;
}

std::uint64_t ProjectedGridDirectX11::GetDepthTexture(Stream* hostContext, Camera* camera)
{
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!holder.Get()) return 0;
    DepthTextureDirectX11* depth = GetDepthTextureRecord(holder.Get(), camera);
    return depth ? AsTextureHandle(depth->GetView()) : 0;
}

// Snapshots form one stack for the whole grid, not one per context: after pushes A and B, the
// first pop restores B and the second A. Pushes and pops must therefore nest, also when several
// contexts are used.
bool ProjectedGridDirectX11::PushState(Stream* hostContext)
{
    if (avoidStalls_) return true;
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!holder.Get()) return true;
    D3D11StateSnapshot* snapshot = new D3D11StateSnapshot();
    if (!snapshot) return true;
    snapshot->Capture(holder.Get());
    savedStates_.push_back(snapshot);
    return true;
}

// Device and context are checked before the stack is touched, so a call without a context leaves
// the snapshot for a later one. Popping an empty stack does nothing.
bool ProjectedGridDirectX11::PopState(Stream* hostContext)
{
    if (avoidStalls_) return true;
    ID3D11Device* device = GetDevice();
    ContextHolderDX11 holder(GetEnvironment(), hostContext);
    if (!device || !holder.Get() || savedStates_.empty()) return true;
    D3D11StateSnapshot* snapshot = savedStates_.back();
    savedStates_.pop_back();
    // Restore is told the feature level because hull and domain shaders exist only from level 11
    // on.
    snapshot->Restore(holder.Get(), IsFeatureLevel11(device));
    delete snapshot;
    return true;
}

// Unbinds shaders and scissor rectangles and returns blending to Direct3D's default, which a null
// blend state selects. Nothing is remembered, so a host that wants its earlier state back needs
// PushState first.
bool ProjectedGridDirectX11::SetDefaultState(Stream* hostContext)
{
    ID3D11Device* device = GetDevice();
    if (!device) return false;
    ContextHolderDX11 holder(device, AsDeviceContext(hostContext));
    ID3D11DeviceContext* context = holder.Get();
    if (!context) return false;
    context->CSSetShader(nullptr, nullptr, 0);
    context->DSSetShader(nullptr, nullptr, 0);
    context->HSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(nullptr, nullptr, 0);
    context->VSSetShader(nullptr, nullptr, 0);
    context->RSSetScissorRects(0, nullptr);
    context->OMSetBlendState(nullptr, kZeroBlendFactor, 0xffffffff);
    return true;
}

} // namespace Marova
