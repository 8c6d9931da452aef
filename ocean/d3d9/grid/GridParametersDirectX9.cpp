#include "GridParametersDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include "grid/GridWorldShape.h"
#include "base/SurfaceFog.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "grid/ProjectedGrid.h"
#include "water/WaterModel.h"


namespace Marova {

namespace {

const char* const kNames[kGridParameterCount] = {
    "invModelviewProj", "plane", "radii", "oneOverRadii", "basis", "invBasis", "north", "cameraPos", "gridSize",
    "gridScale", "fogColor", "fogDensity", "fogDensityBelow", "cubeMapMatrix", "planarReflectionMapMatrix",
    "floorPlanePoint", "floorPlaneNormal", "planarHeight", "modelMatrix", "planarAdjust", "referenceLocation", "east",
    "northPole", "modelview", "projection", "depthOffset", "underwater", "zNearFar", "reflectivityScale",
    "transparency", "hasHeightMap", "heightMap", "heightMapMatrix", "hasDepthMap", "depthMap", "seaLevel",
    "planarReflectionBlend", "depthOnly", "doubleRefractionColor", "doubleRefractionIntensity", "oneOverGamma",
    "sunIntensity", "kexp", "breakerWavelength", "breakerWavelengthVariance", "breakerDirection", "breakerAmplitude",
    "breakerPhaseConstant", "surgeDepth", "steepnessVariance", "breakerDepthFalloff",
};

// What the Direct3D 9 grid effects take: flat worlds in world coordinates,
// the sea plane raised 0.01 under a camera at sea level.
constexpr GridConventions kGridConventionsDX9{false, 0.01, 0.0};

} // namespace

void LookUpGridHandles(ID3DXEffect* effect, bool patch, bool& breakingWaves, GridHandlesDX9& block)
{
    block = GridHandlesDX9();
    for (int i = 0; i < kKexp; ++i)
        if (i != kModelMatrix || patch) block.handles[i] = LookUpDX9(effect, kNames[i]);
    if (!breakingWaves) return;
    for (int i = kKexp; i < kGridParameterCount; ++i) {
        block.handles[i] = LookUpDX9(effect, kNames[i]);
        if (!block.handles[i]) breakingWaves = false;
    }
}

bool UploadGridParameters(ID3DXEffect* effect, const GridHandlesDX9& h, const ProjectedGrid& grid, bool breakingWaves,
                          bool aboveWater, const Matrix4* modelMatrix, Camera* camera)
{
    Environment* environment = grid.GetEnvironment();
    if (!effect || !environment || !camera) return false;
    ParameterBatchDX9 batch(effect);
    const Vector3& position = camera->GetPosition();
    const double seaLevel = environment->GetSeaLevel();

    batch.Vector(h[kZNearFar], static_cast<float>(grid.GetNearClip()), static_cast<float>(grid.GetFarClip()), 0.0f, 1.0f);
    const SurfaceFog fog = ComputeSurfaceFog(*environment, aboveWater);
    batch.Bool(h[kUnderwater], fog.underwater);
    batch.Vector(h[kFogColor], fog.color);
    batch.Float(h[kFogDensity], fog.density);
    batch.Float(h[kFogDensityBelow], fog.densityBelow);
    batch.Vector(h[kCameraPos], position);
    batch.Bool(h[kDepthOnly], false);

    const GridViewParameters view = ComputeGridView(grid, *camera, kGridConventionsDX9, modelMatrix != nullptr);
    batch.Matrix(h[kInvModelviewProj], view.inverseModelviewProjection);
    batch.Matrix(h[kModelview], view.modelview);
    batch.Matrix(h[kProjection], view.projection);
    if (modelMatrix) batch.Matrix(h[kModelMatrix], *modelMatrix);
    batch.Float(h[kDepthOffset], grid.GetDepthOffset());
    batch.Float(h[kReflectivityScale], grid.GetReflectivityScale());
    batch.Float(h[kTransparency], environment->GetTransparency());
    batch.Matrix(h[kCubeMapMatrix], environment->GetEnvironmentMapMatrix());
    batch.Matrix(h[kPlanarReflectionMapMatrix], environment->GetPlanarReflectionMapMatrix());
    batch.Matrix(h[kGridScale], view.projector);
    batch.Matrix(h[kBasis], view.basis);
    batch.Matrix(h[kInvBasis], view.inverseBasis);
    batch.Float(h[kGridSize], grid.GetGridResolution());
    batch.Float(h[kPlanarHeight], grid.GetPlanarHeight());
    batch.Float(h[kPlanarAdjust], grid.GetPlanarAdjust());
    batch.Float(h[kPlanarReflectionBlend], grid.GetPlanarReflectionBlend());
    if (h[kFloorPlanePoint] && h[kFloorPlaneNormal]) {
        Vector3 point, normal;
        grid.ComputeFloorPlane(point, normal, camera);
        batch.Vector(h[kFloorPlanePoint], point);
        batch.Vector(h[kFloorPlaneNormal], normal);
    }
    batch.Float(h[kSeaLevel], seaLevel);
    batch.Vector(h[kDoubleRefractionColor], grid.GetDoubleRefractionColor());
    batch.Float(h[kDoubleRefractionIntensity], grid.GetDoubleRefractionIntensity());
    batch.Float(h[kOneOverGamma], 1.0 / grid.GetGamma());
    batch.Float(h[kSunIntensity], environment->GetSunIntensity());

    if (h[kHeightMap] && h[kHasHeightMap] && h[kHeightMapMatrix]) {
        Matrix4 worldToTexture;
        const std::uint64_t heightMap = environment->GetHeightMap(worldToTexture, camera);
        if (heightMap) {
            batch.Texture(h[kHeightMap], reinterpret_cast<IDirect3DBaseTexture9*>(heightMap));
            batch.Bool(h[kHasHeightMap], true);
            batch.Matrix(h[kHeightMapMatrix], worldToTexture);
        } else {
            batch.Bool(h[kHasHeightMap], false);
        }
    }
    if (h[kDepthMap] && h[kHasDepthMap]) {
        const std::uint64_t depthMap = environment->GetDepthMap();
        if (depthMap) batch.Texture(h[kDepthMap], reinterpret_cast<IDirect3DBaseTexture9*>(depthMap));
        batch.Bool(h[kHasDepthMap], depthMap != 0);
    }
    if (breakingWaves) {
        const BreakingWavesParameters& breakers = environment->GetBreakingWavesParameters();
        batch.Float(h[kKexp], breakers.kexp);
        batch.Float(h[kBreakerWavelength], breakers.wavelength);
        batch.Float(h[kBreakerWavelengthVariance], breakers.wavelengthVariance);
        batch.Float(h[kBreakerAmplitude], breakers.amplitude);
        batch.Float(h[kBreakerPhaseConstant], breakers.phaseConstant);
        batch.Float(h[kSurgeDepth], breakers.surgeDepth);
        batch.Float(h[kSteepnessVariance], breakers.steepnessVariance);
        batch.Float(h[kBreakerDepthFalloff], breakers.depthFalloff);
        Vector3 direction;
        if (WaterModel* waterModel = grid.GetWaterModel()) waterModel->GetBreakingWaveDirection(direction, environment, camera);
        batch.Vector(h[kBreakerDirection], direction);
    }

    const GridWorldShape shape = ComputeGridWorldShape(grid, *camera, kGridConventionsDX9, modelMatrix != nullptr,
                                                       aboveWater);
    if (shape.round) {
        batch.Vector(h[kNorthPole], shape.northPole);
        batch.Vector(h[kEast], shape.east);
        batch.Vector(h[kNorth], shape.north);
        batch.Vector(h[kRadii], shape.radii);
        batch.Vector(h[kOneOverRadii], shape.oneOverRadii);
    }
    batch.Vector(h[kPlane], static_cast<float>(shape.plane.x), static_cast<float>(shape.plane.y),
                 static_cast<float>(shape.plane.z), static_cast<float>(shape.plane.w));
    if (shape.round) batch.Vector(h[kReferenceLocation], shape.referenceLocation);
    return batch.Finish("Failed to set one or more shader parameters in the DX9 projected grid shader.");
}

} // namespace Marova
