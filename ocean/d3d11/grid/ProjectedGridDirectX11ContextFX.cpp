/*
 * Builds the grid and patch effects for one (context, camera) pair and feeds them their
 * parameters. Construction compiles both and looks up their variables; a part that fails stays
 * null, and Upload or Apply later refuses to work with it. For each draw, Upload writes values
 * into an effect, the models may add theirs, and Apply sends the result to the context. Effects
 * keep their values between draws, so flags set for one pass must be reset for the next.
 */
#include "ProjectedGridDirectX11ContextFX.h"

#include "GridMacros.h"
#include "ProjectedGridDirectX11.h"
#include "d3d11/base/DeviceDirectX11.h"
#include "d3d11/base/EffectBuilderDirectX11.h"

#include "grid/GridWorldShape.h"
#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "base/LogMessage.h"
#include "base/ShaderFileNames.h"
#include "water/WaterModel.h"


namespace Marova {

namespace {

const EffectMessagesDX11 kGridMessages = {"Failed to load DX11 grid shader.", "Failed to compile DX11 grid shader:",
                                          "Failed to create DX11 grid effect"};

// One float2 per vertex, 8 bytes, the same as the stride that the grid is drawn with.
const D3D11_INPUT_ELEMENT_DESC kGridLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};
// What the Direct3D 11 grid effects take: flat worlds in world coordinates,
// the sea plane raised 0.01 under a camera at sea level.
constexpr GridConventions kGridConventionsDX11{false, 0.01, 0.0};

// Reads 12 bytes at the start of each vertex. The stride is given when the buffer is bound, so
// with the mesh's 16-byte vertices the fourth float is simply passed over.
const D3D11_INPUT_ELEMENT_DESC kPatchLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0}};

} // namespace

// Builds at once, but a constructor has no result to return: failures are logged, and show later
// when uploads and applies return false.
ProjectedGridDirectX11ContextFX::ProjectedGridDirectX11ContextFX(ID3D11DeviceContext* context, Camera* camera,
                                                                 ProjectedGridDirectX11* grid)
    : owner_(grid), context_(context), camera_(camera)
{
    Build();
}

// Techniques belong to their effects and go with them, so only effects and layouts are released
// here.
ProjectedGridDirectX11ContextFX::~ProjectedGridDirectX11ContextFX()
{
    SafeRelease(grid_.effect);
    SafeRelease(patch_.effect);
    SafeRelease(grid_.layout);
    SafeRelease(patch_.layout);
}

Environment* ProjectedGridDirectX11ContextFX::GetEnvironment() const
{
    return owner_ ? owner_->GetEnvironment() : nullptr;
}

// Compiles one of the two effects, the shader file being chosen by the patch argument. Null means
// that no device was found or the build failed. Both effects share one set of log messages.
ID3DX11Effect* ProjectedGridDirectX11ContextFX::BuildEffect(bool patch)
{
    Environment* environment = GetEnvironment();
    ID3D11Device* device = GetDeviceDX11(environment);
    if (!device) return nullptr;
    ShaderMacroTableDX11 macros(device);
    // Breaking waves are decided at compile time through the macros, so an existing effect does
    // not follow a later change of that setting.
    AddGridMacros(macros, environment, owner_->HasBreakingWaves());
    const MarovaString fileName = GetOceanShaderFileName(environment, false, patch);
    return BuildEffectDX11(environment->GetResourceLoader(), device, fileName.c_str(), macros,
                           D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, kGridMessages);
}

// Walks the shared variable table and stores a handle for each variable this effect uses. It goes
// on after a missing required variable, so the remaining handles are still filled in, and reports
// the gap at the end.
bool ProjectedGridDirectX11ContextFX::LookupVariables(EffectRecord& record, bool patch)
{
    bool complete = true;
    for (std::size_t slot = 0; slot < GRID_VARIABLE_COUNT; ++slot) {
        const GridVariableSpec& spec = kGridVariables[slot];
        const GridNeed need = patch ? spec.patch : spec.grid;
        // Breaking-wave variables are passed over when the feature is off, so a required one
        // cannot fail an effect that was compiled without it.
        if (need == GridNeed::NotLookedUp || (spec.breakingWaves && !owner_->HasBreakingWaves())) continue;
        record.handles.Lookup(record.effect, slot, spec.variable.name);
        if (need == GridNeed::Required && !record.handles.Has(slot)) complete = false;
    }
    return complete;
}

// Sets up the grid effect, then the patch effect. A missing grid effect does not stop the patch,
// but an early return in the grid half leaves the patch without a technique; SetPatchVertexStride
// then makes no layout and Upload refuses the patch too.
void ProjectedGridDirectX11ContextFX::Build()
{
    if (!owner_ || !GetEnvironment()) return;
    grid_.effect = BuildEffect(false);
    patch_.effect = BuildEffect(true);

    if (grid_.effect) {
        if (!LookupVariables(grid_, false)) {
            LogMessage("Null effect variable(s) in DX11 projected grid shader");
            return;
        }
        // For an unknown name the effects library returns an invalid technique object rather than
        // null, so IsValid is the test that matters.
        ID3DX11EffectTechnique* technique = grid_.effect->GetTechniqueByName("ColorTech");
        if (!technique || !technique->IsValid()) {
            LogMessage("ColorTech technique not found in the DX11 projected grid shader.");
            return;
        }
        grid_.technique = technique;
        // The flag tells a failed creation, which is logged, from a layout that is null for
        // another reason, which ends the build silently.
        bool creationFailed = false;
        grid_.layout = CreatePassInputLayout(GetDeviceDX11(GetEnvironment()), technique, kGridLayout, 1,
                                             &creationFailed);
        if (creationFailed) {
            LogMessage("Failed to create input layout for DX11 grid shader.");
            return;
        }
        if (!grid_.layout) return;
    }

    // No input layout is made for the patch here; that waits for SetPatchVertexStride.
    if (patch_.effect) {
        if (!LookupVariables(patch_, true)) {
            LogMessage("Null effect variable(s) in DX11 patch shader");
            return;
        }
        ID3DX11EffectTechnique* technique = patch_.effect->GetTechniqueByName("ColorTech");
        if (technique && technique->IsValid()) patch_.technique = technique;
    }
}

// Makes the patch's input layout when the stride changes and returns at once when it does not, so
// repeated draws of the same geometry cost nothing. Going from the mesh's 16 bytes to host
// vertices of 32 releases the layout and makes it again.
void ProjectedGridDirectX11ContextFX::SetPatchVertexStride(int stride)
{
    if (!owner_ || !GetEnvironment() || stride == patchStride_) return;
    patchStride_ = stride;
    SafeRelease(patch_.layout);
    // A layout is checked against the input signature of a pass, so without a technique there is
    // nothing to make it from.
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

// Fills one effect for the coming draw. Variables the shader may lack are skipped, while missing
// essential ones return false. Such a return can leave the effect partly updated, so the caller
// must not draw after it. Apart from the input layout, nothing reaches the context until the
// effect is applied.
bool ProjectedGridDirectX11ContextFX::Upload(EffectRecord& record, bool patch, const Matrix4* modelMatrix,
                                             bool aboveWater, Camera* camera)
{
    Environment* environment = GetEnvironment();
    if (!owner_ || !environment || !context_ || !record.effect || !camera) return false;
    if (patch && !owner_->GetWaterModel()) return false;
    if (!record.layout) return false;
    const GridEffectHandles& h = record.handles;
    // These helpers skip variables without a handle, so optional settings need no test of their
    // own below.
    auto scalar = [&h](GridVariable slot, double value) {
        if (h.Has(slot)) SetFloat(h.Scalar(slot), value);
    };
    auto flag = [&h](GridVariable slot, bool value) {
        if (h.Has(slot)) SetBool(h.Scalar(slot), value);
    };
    auto point = [&h](GridVariable slot, const Vector3& value) {
        if (h.Has(slot)) SetPoint(h.Vector(slot), value);
    };

    // 1. Layout and the colour pass.
    context_->IASetInputLayout(record.layout);
    // ApplyGridDepth and ApplyPatchDepth leave this flag on. Without the reset, a colour draw
    // after a depth pass would still run as depth only.
    flag(GRID_DEPTH_ONLY, false);

    // 2. Depths of the near and far planes.
    if (h.Has(GRID_Z_NEAR_FAR)) SetPair(h.Vector(GRID_Z_NEAR_FAR), owner_->GetNearClip(), owner_->GetFarClip());

    // 3. Fog on the camera's side of the surface.
    const SurfaceFog fog = ComputeSurfaceFog(*environment, aboveWater);
    point(GRID_FOG_COLOR, fog.color);
    flag(GRID_UNDERWATER, fog.underwater);
    scalar(GRID_FOG_DENSITY, fog.density);
    scalar(GRID_FOG_DENSITY_BELOW, fog.densityBelow);

    // 4. The sea floor under the camera.
    if (h.HasAll(GRID_FLOOR_PLANE_POINT, GRID_FLOOR_PLANE_NORMAL)) {
        // A plane needs both its point and its normal, so the floor is not even computed when the
        // shader lacks one of them.
        Vector3 floorPoint, floorNormal;
        owner_->ComputeFloorPlane(floorPoint, floorNormal, camera);
        point(GRID_FLOOR_PLANE_POINT, floorPoint);
        point(GRID_FLOOR_PLANE_NORMAL, floorNormal);
    }

    // 5. The patch's surface settings.
    if (patch) {
        scalar(GRID_SEA_LEVEL, environment->GetSeaLevel());
        scalar(GRID_PLANAR_REFLECTION_BLEND, owner_->GetPlanarReflectionBlend());
        scalar(GRID_REFLECTIVITY_SCALE, owner_->GetReflectivityScale());
        scalar(GRID_TRANSPARENCY, environment->GetTransparency());
    }

    // 6. The camera, with the matrices, projector and local frame for it
    // (round worlds take a camera-relative modelview).
    const GridViewParameters view = ComputeGridView(*owner_, *camera, kGridConventionsDX11, patch);
    if (!h.Has(GRID_CAMERA_POS)) return false;
    point(GRID_CAMERA_POS, camera->GetPosition());

    // 7. The matrices.
    if (!h.HasAll(GRID_MODELVIEW, GRID_PROJECTION, GRID_DEPTH_OFFSET, GRID_INV_MODELVIEW_PROJ)) return false;
    SetMatrix(h.Matrix(GRID_MODELVIEW), view.modelview);
    SetMatrix(h.Matrix(GRID_INV_MODELVIEW_PROJ), view.inverseModelviewProjection);
    SetMatrix(h.Matrix(GRID_PROJECTION), view.projection);
    scalar(GRID_DEPTH_OFFSET, owner_->GetDepthOffset());
    // The grid cannot do without the reflectivity scale. The patch got its own in step 5, where a
    // missing variable is just skipped, and it takes a model matrix here instead.
    if (!patch) {
        if (!h.Has(GRID_REFLECTIVITY_SCALE)) return false;
        scalar(GRID_REFLECTIVITY_SCALE, owner_->GetReflectivityScale());
        scalar(GRID_TRANSPARENCY, environment->GetTransparency());
    } else if (modelMatrix && h.Has(GRID_MODEL_MATRIX)) {
        SetMatrix(h.Matrix(GRID_MODEL_MATRIX), *modelMatrix);
    }

    // 8. The projector and the local frame.
    if (!h.HasAll(GRID_SCALE, GRID_BASIS, GRID_INV_BASIS, GRID_SIZE)) return false;
    // The variable called scale receives the projector matrix, not a scaling factor.
    SetMatrix(h.Matrix(GRID_SCALE), view.projector);
    SetBasis(h.Matrix(GRID_BASIS), view.basis);
    SetBasis(h.Matrix(GRID_INV_BASIS), view.inverseBasis);
    if (h.Has(GRID_CUBE_MAP_MATRIX)) SetBasis(h.Matrix(GRID_CUBE_MAP_MATRIX), environment->GetEnvironmentMapMatrix());
    if (h.Has(GRID_PLANAR_REFLECTION_MAP_MATRIX))
        SetBasis(h.Matrix(GRID_PLANAR_REFLECTION_MAP_MATRIX), environment->GetPlanarReflectionMapMatrix());
    scalar(GRID_SIZE, owner_->GetGridResolution());
    scalar(GRID_PLANAR_HEIGHT, owner_->GetPlanarHeight());

    // 9. Surface settings and light.
    if (!patch) {
        scalar(GRID_SEA_LEVEL, environment->GetSeaLevel());
        scalar(GRID_PLANAR_REFLECTION_BLEND, owner_->GetPlanarReflectionBlend());
    }
    point(GRID_DOUBLE_REFRACTION_COLOR, owner_->GetDoubleRefractionColor());
    scalar(GRID_DOUBLE_REFRACTION_INTENSITY, owner_->GetDoubleRefractionIntensity());
    // The shader gets the reciprocal: a gamma of 2.0 uploads 0.5. Gamma must therefore not be
    // zero.
    scalar(GRID_ONE_OVER_GAMMA, 1.0 / owner_->GetGamma());
    scalar(GRID_SUN_INTENSITY, environment->GetSunIntensity());

    // 10. The host's terrain height map.
    Matrix4 heightMapMatrix;
    // The call also fills in the matrix, which is used only when a height map handle comes back.
    const std::uint64_t heightMap = environment->GetHeightMap(heightMapMatrix, camera);
    if (heightMap) {
        if (h.Has(GRID_HEIGHT_MAP)) SetResource(h.Resource(GRID_HEIGHT_MAP), AsShaderResourceView(heightMap));
        flag(GRID_HAS_HEIGHT_MAP, true);
        if (h.Has(GRID_HEIGHT_MAP_MATRIX)) SetMatrix(h.Matrix(GRID_HEIGHT_MAP_MATRIX), heightMapMatrix);
    } else {
        // The effect may still hold the height map from an earlier upload; clearing the flag tells
        // the shader not to count on it. The depth map below works the same way.
        flag(GRID_HAS_HEIGHT_MAP, false);
    }

    // 11. The host's scene depth.
    if (const std::uint64_t depthMap = environment->GetDepthMap()) {
        if (h.Has(GRID_DEPTH_MAP)) SetResource(h.Resource(GRID_DEPTH_MAP), AsShaderResourceView(depthMap));
        flag(GRID_HAS_DEPTH_MAP, true);
    } else {
        flag(GRID_HAS_DEPTH_MAP, false);
    }

    // 12. Breaking waves.
    if (owner_->HasBreakingWaves()) {
        const BreakingWavesParameters& breakers = environment->GetBreakingWavesParameters();
        scalar(GRID_KEXP, breakers.kexp);
        scalar(GRID_BREAKER_WAVELENGTH, breakers.wavelength);
        scalar(GRID_BREAKER_WAVELENGTH_VARIANCE, breakers.wavelengthVariance);
        scalar(GRID_BREAKER_AMPLITUDE, breakers.amplitude);
        scalar(GRID_BREAKER_PHASE_CONSTANT, breakers.phaseConstant);
        scalar(GRID_SURGE_DEPTH, breakers.surgeDepth);
        scalar(GRID_STEEPNESS_VARIANCE, breakers.steepnessVariance);
        scalar(GRID_BREAKER_DEPTH_FALLOFF, breakers.depthFalloff);
        // The environment's direction is the starting value; the water model, if there is one,
        // gets the chance to replace it for this camera.
        Vector3 direction = breakers.direction;
        if (owner_->GetWaterModel()) owner_->GetWaterModel()->GetBreakingWaveDirection(direction, environment, camera);
        point(GRID_BREAKER_DIRECTION, direction);
    }

    // 13. The world's shape.
    if (!h.HasAll(GRID_PLANE, GRID_NORTH, GRID_RADII, GRID_ONE_OVER_RADII)) return false;
    // The group test just above covers the handles that UploadWorldShape uses without checking
    // them: north, radii and their reciprocals.
    UploadWorldShape(record, patch, aboveWater, *camera);
    return true;
}

void ProjectedGridDirectX11ContextFX::UploadWorldShape(EffectRecord& record, bool patch, bool aboveWater,
                                                       const Camera& camera)
{
    const GridEffectHandles& h = record.handles;
    const GridWorldShape shape = ComputeGridWorldShape(*owner_, camera, kGridConventionsDX11, patch, aboveWater);
    const bool planeValid = h.Has(GRID_PLANE);
    if (planeValid)
        SetVector(h.Vector(GRID_PLANE), static_cast<float>(shape.plane.x), static_cast<float>(shape.plane.y),
                  static_cast<float>(shape.plane.z), static_cast<float>(shape.plane.w));
    // A flat world is fully described by its plane, so the poles, axes and radii are left alone.
    if (!shape.round) return;
    if (h.Has(GRID_NORTH_POLE)) SetPoint(h.Vector(GRID_NORTH_POLE), shape.northPole);
    SetPoint(h.Vector(GRID_NORTH), shape.north);
    if (h.Has(GRID_EAST)) SetPoint(h.Vector(GRID_EAST), shape.east);
    SetPoint(h.Vector(GRID_RADII), shape.radii);
    SetPoint(h.Vector(GRID_ONE_OVER_RADII), shape.oneOverRadii);
    if (planeValid || patch) {
        if (h.Has(GRID_PLANAR_ADJUST)) SetFloat(h.Scalar(GRID_PLANAR_ADJUST), owner_->GetPlanarAdjust());
        if (h.Has(GRID_REFERENCE_LOCATION)) SetPoint(h.Vector(GRID_REFERENCE_LOCATION), shape.referenceLocation);
    }
}

// Changes the matrix and applies the pass again, because a new value reaches the context only
// through an apply. The depth-only flag is not touched, so during a depth pass the moved patch is
// still drawn as depth.
bool ProjectedGridDirectX11ContextFX::SetModelMatrix(const Matrix4& modelMatrix)
{
    if (!patch_.effect || !patch_.handles.Has(GRID_MODEL_MATRIX)) return false;
    if (FAILED(SetMatrix(patch_.handles.Matrix(GRID_MODEL_MATRIX), modelMatrix))) return false;
    return ApplyPatch();
}

// Sends the effect's current values and shaders to the context through the technique's first pass.
// A missing technique, context or environment is reported with the same message as a failed apply.
bool ProjectedGridDirectX11ContextFX::Apply(EffectRecord& record, const char* failure)
{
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

// Turns on the depth-only flag and applies the pass again with all other values unchanged. The
// flag's handle is used unchecked, so callers test GridDepthOnlyValid first.
void ProjectedGridDirectX11ContextFX::ApplyGridDepth()
{
    SetBool(grid_.handles.Scalar(GRID_DEPTH_ONLY), true);
    if (ID3DX11EffectPass* pass = grid_.technique ? grid_.technique->GetPassByIndex(0) : nullptr)
        pass->Apply(0, context_);
}

// The patch counterpart, with PatchDepthOnlyValid as the test to make first. The flag stays on
// until the next patch upload, so the host can draw several pieces in one depth pass.
void ProjectedGridDirectX11ContextFX::ApplyPatchDepth()
{
    SetBool(patch_.handles.Scalar(GRID_DEPTH_ONLY), true);
    if (ID3DX11EffectPass* pass = patch_.technique ? patch_.technique->GetPassByIndex(0) : nullptr)
        pass->Apply(0, context_);
}

} // namespace Marova
