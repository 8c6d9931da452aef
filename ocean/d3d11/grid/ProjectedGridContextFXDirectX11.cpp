/*
 * Compiles the grid and patch effects, finds their variables and feeds them for each draw. A draw
 * first uploads, which binds the input layout and sets the variables, and then applies the pass,
 * which hands those values to the context; a depth pass may follow with the same values. The patch
 * also needs its vertex stride set before its first upload, because that is what creates its
 * layout. The breaking-waves state of the owner steers the macros, the lookups and the constants
 * alike.
 */
#include "ProjectedGridContextFXDirectX11.h"

#include "GridMacrosDirectX11.h"
#include "ProjectedGridDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/EffectWriterDirectX11.h"

#include "grid/GridConstants.h"
#include "grid/GridFrame.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"

namespace Marova {

namespace {

const EffectMessagesDX11 kGridMessages = {"Failed to load DX11 grid shader.", "Failed to compile DX11 grid shader:",
                                          "Failed to create DX11 grid effect"};

const D3D11_INPUT_ELEMENT_DESC kGridLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
// What the Direct3D 11 grid effects take: flat worlds in world coordinates,
// the sea plane raised 0.01 under a camera at sea level.
constexpr GridConventions kGridConventionsDX11{false, 0.01, 0.0};

// Reads three floats, so the fourth float of a patch mesh vertex is not fetched.
const D3D11_INPUT_ELEMENT_DESC kPatchLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

} // namespace

ProjectedGridDirectX11ContextFX::ProjectedGridDirectX11ContextFX(ID3D11DeviceContext* context, Camera* camera,
                                                                 ProjectedGridDirectX11* grid)
    : owner_(grid), context_(context), camera_(camera)
{
    Build();
}

ProjectedGridDirectX11ContextFX::~ProjectedGridDirectX11ContextFX()
{
    // The techniques are not released, because they belong to their effects and go with them.
    SafeRelease(grid_.effect);
    SafeRelease(patch_.effect);
    SafeRelease(grid_.layout);
    SafeRelease(patch_.layout);
}

Environment* ProjectedGridDirectX11ContextFX::GetEnvironment() const
{
    return owner_ ? owner_->GetEnvironment() : nullptr;
}

ID3DX11Effect* ProjectedGridDirectX11ContextFX::BuildEffect(bool patch)
{
    Environment* environment = GetEnvironment();
    ID3D11Device* device = GetDeviceDX11(environment);
    if (!device) return nullptr;
    ShaderMacroTableDX11 macros(device);
    // LookupVariables tests the same breaking-waves state, so breaker variables are sought only in
    // an effect compiled with that macro.
    AddGridMacros(macros, environment, owner_->HasBreakingWaves());
    const MarovaString fileName = GetOceanShaderFileName(environment, false, patch);
    return BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                           D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, kGridMessages);
}

bool ProjectedGridDirectX11ContextFX::LookupVariables(EffectRecord& record, bool patch)
{
    bool complete = true;
    // Goes on after a missing variable, so every handle that can be found is filled in even when
    // the result is false.
    for (std::size_t slot = 0; slot < kGridVariableCount; ++slot) {
        const GridVariableSpec& spec = kGridVariables[slot];
        const GridNeed need = patch ? spec.patch : spec.grid;
        if (need == GridNeed::NotLookedUp || (spec.breakingWaves && !owner_->HasBreakingWaves())) continue;
        record.handles.Lookup(record.effect, slot, spec.variable.name);
        if (need == GridNeed::Required && !record.handles.Has(slot)) complete = false;
    }
    return complete;
}

void ProjectedGridDirectX11ContextFX::Build()
{
    if (!owner_ || !GetEnvironment()) return;
    // Both effects are compiled before either is set up. A grid effect that failed to compile is
    // passed over and the patch is still set up, but one that compiled and then lacks a variable,
    // technique or layout ends the build.
    grid_.effect = BuildEffect(false);
    patch_.effect = BuildEffect(true);

    if (grid_.effect) {
        if (!LookupVariables(grid_, false)) {
            LogMessage("Null effect variable(s) in DX11 projected grid shader");
            return;
        }
        ID3DX11EffectTechnique* technique = grid_.effect->GetTechniqueByName("ColorTech");
        // The effects library reports an unknown name with an invalid object rather than null, so
        // IsValid is the test that catches it.
        if (!technique || !technique->IsValid()) {
            LogMessage("ColorTech technique not found in the DX11 projected grid shader.");
            return;
        }
        grid_.technique = technique;
        bool creationFailed = false;
        grid_.layout = CreatePassInputLayout(GetDeviceDX11(GetEnvironment()), technique, kGridLayout, 1,
                                             &creationFailed);
        if (creationFailed) {
            LogMessage("Failed to create input layout for DX11 grid shader.");
            return;
        }
        if (!grid_.layout) return;
    }

    if (patch_.effect) {
        if (!LookupVariables(patch_, true)) {
            LogMessage("Null effect variable(s) in DX11 patch shader");
            return;
        }
        ID3DX11EffectTechnique* technique = patch_.effect->GetTechniqueByName("ColorTech");
        // No layout is made here; it waits for SetPatchVertexStride, and until then
        // SetPatchParameters returns false.
        if (technique && technique->IsValid()) patch_.technique = technique;
    }
}

void ProjectedGridDirectX11ContextFX::SetPatchVertexStride(int stride)
{
    // patchStride_ starts at 0, so the first non-zero stride creates the layout. The stride is
    // stored before the attempt, so a failed creation is not retried until a different stride
    // arrives.
    if (!owner_ || !GetEnvironment() || stride == patchStride_) return;
    patchStride_ = stride;
    SafeRelease(patch_.layout);
    if (!patch_.technique) return;
    bool creationFailed = false;
    patch_.layout = CreatePassInputLayout(GetDeviceDX11(GetEnvironment()), patch_.technique, kPatchLayout, 1,
                                          &creationFailed);
    if (!patch_.layout) LogMessage("Failed to create input layout for patch shader.");
}

bool ProjectedGridDirectX11ContextFX::SetGridParameters(bool aboveWater, Camera* camera)
{
    return Upload(grid_, false, nullptr, aboveWater, camera);
}

bool ProjectedGridDirectX11ContextFX::SetPatchParameters(const Matrix4& modelMatrix, bool aboveWater, Camera* camera)
{
    return Upload(patch_, true, &modelMatrix, aboveWater, camera);
}

bool ProjectedGridDirectX11ContextFX::Upload(EffectRecord& record, bool patch, const Matrix4* modelMatrix,
                                             bool aboveWater, Camera* camera)
{
    Environment* environment = GetEnvironment();
    if (!owner_ || !environment || !context_ || !record.effect || !camera) return false;
    // Only the patch is refused without a water model; the grid goes on to the checks below.
    if (patch && !owner_->GetWaterModel()) return false;
    if (!record.layout) return false;
    const GridEffectHandles& h = record.handles;
    const EffectWriterDX11<kGridVariableCount> write{h};
    // Bound before the variables are checked, so a false return further down still leaves this
    // layout on the context.
    context_->IASetInputLayout(record.layout);
    // The colour pass, and nothing drawn without the camera, its matrices,
    // the projector and the world's shape.
    write.Flag(kGridDepthOnly, false);
    // Stricter than the lookup: depthOffset, and reflectivityScale for the grid, are optional in
    // the variable table, so an effect without them builds but is refused here on every upload.
    if (!h.HasAll(kGridCameraPos, kGridModelview, kGridProjection, kGridDepthOffset, kGridInvModelviewProj,
                  kGridGridScale, kGridBasis, kGridInvBasis, kGridGridSize, kGridPlane, kGridNorth, kGridRadii,
                  kGridOneOverRadii) ||
        (!patch && !h.Has(kGridReflectivityScale)))
        return false;

    const GridConstants c = ComputeGridConstants(*owner_, *camera, ComputeGridFrame(*owner_, camera, false),
                                                 kGridConventionsDX11, patch, aboveWater, modelMatrix,
                                                 owner_->HasBreakingWaves());
// Each list entry becomes one conditional write: Group decides whether this frame's constants
// include it, Kind names the writer's method and Field the member of c. A parameter of a group
// that is not written keeps its earlier value in the effect.
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) \
    if (c.Writes(GridParameterGroup::Group)) write.Kind(kGrid##Id, c.Field);
#include "grid/GridParameterList.inc"

    // The host's terrain height map and scene depth.
    const SeaFrame& frame = owner_->GetSeaFrame();
    const std::uint64_t heightMap = frame.heightMap;
    // Zero means there is no height map. The view and matrix set earlier then stay in the effect,
    // and the flag written below is what tells the shader not to use them.
    if (heightMap) {
        if (h.Has(kGridHeightMap)) SetResource(h.Resource(kGridHeightMap), AsShaderResourceView(heightMap));
        write.Matrix(kGridHeightMapMatrix, frame.heightMapMatrix);
    }
    write.Flag(kGridHasHeightMap, heightMap != 0);
    const std::uint64_t depthMap = environment->GetDepthMap();
    if (depthMap && h.Has(kGridDepthMap)) SetResource(h.Resource(kGridDepthMap), AsShaderResourceView(depthMap));
    // Written on every upload, so a depth map that has gone away is switched off again.
    write.Flag(kGridHasDepthMap, depthMap != 0);
    return true;
}

bool ProjectedGridDirectX11ContextFX::SetModelMatrix(const Matrix4& modelMatrix)
{
    if (!patch_.effect || !patch_.handles.Has(kGridModelMatrix)) return false;
    // A changed variable reaches the context only when the pass is applied, hence the ApplyPatch
    // after it. The other variables keep their values from the last SetPatchParameters, so several
    // objects can be drawn after one upload by changing the matrix alone.
    if (FAILED(SetMatrix(patch_.handles.Matrix(kGridModelMatrix), modelMatrix))) return false;
    return ApplyPatch();
}

bool ProjectedGridDirectX11ContextFX::Apply(EffectRecord& record, const char* failure)
{
    // An effect whose setup failed has no technique, which gives a null pass here and ends in the
    // logged failure. The input layout is not touched; the upload has to have bound it.
    ID3DX11EffectPass* pass = record.technique ? record.technique->GetPassByIndex(0) : nullptr;
    if (!GetEnvironment() || !context_ || !pass || FAILED(pass->Apply(0, context_))) {
        LogMessage(failure);
        return false;
    }
    return true;
}

bool ProjectedGridDirectX11ContextFX::ApplyGrid()
{
    return Apply(grid_, "Failed to apply DX11 grid shader.");
}

bool ProjectedGridDirectX11ContextFX::ApplyPatch()
{
    return Apply(patch_, "Failed to apply DX11 patch shader.");
}

void ProjectedGridDirectX11ContextFX::ApplyGridDepth()
{
    // The flag must be set before the pass is applied to have any effect on it. It stays on
    // afterwards, until the next SetGridParameters turns it off for the colour pass.
    SetBool(grid_.handles.Scalar(kGridDepthOnly), true);
    if (ID3DX11EffectPass* pass = grid_.technique ? grid_.technique->GetPassByIndex(0) : nullptr)
        pass->Apply(0, context_);
}

void ProjectedGridDirectX11ContextFX::ApplyPatchDepth()
{
    // The model matrix and the rest remain as last uploaded, so the depth pass places the patch
    // where the colour pass did.
    SetBool(patch_.handles.Scalar(kGridDepthOnly), true);
    if (ID3DX11EffectPass* pass = patch_.technique ? patch_.technique->GetPassByIndex(0) : nullptr)
        pass->Apply(0, context_);
}

} // namespace Marova
