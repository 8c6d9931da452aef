/*
 * Finds the handles of the grid's shader parameters and fills them with the values for one camera
 * and environment. LookUpGridHandles comes first, and UploadGridParameters then writes through the
 * handles it found, collecting the writes in one batch whose outcome it returns. The breakingWaves
 * flag ties the two together: the lookup may clear it, and the upload should be given the result.
 * Flat and round worlds share most values and part only near the end, where the sea plane is
 * worked out.
 */
#include "GridParametersDX9.h"

#include "DX9Resources.h"
#include "EffectParametersDX9.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>
#include <Marova/ProjectedGrid.h>
#include <Marova/WaterModel.h>

#include <cmath>

namespace Marova {

namespace {

// The position of a name is its parameter number, so the order must match the enumeration that
// indexes the handles. The breaking-wave names stand last, from kKexp on, because the lookup
// treats that tail as one block.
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

bool IsRound(CoordinateSystem system) { return system != FLAT_ZUP && system != FLAT_YUP; }

} // namespace

// Starts from an empty block, so a skipped parameter keeps a null handle. breakingWaves is both
// input and output: false on entry skips the breaker names, and it never turns from false to true
// here.
void LookUpGridHandles(ID3DXEffect* effect, bool patch, bool& breakingWaves, GridHandlesDX9& block)
{
    block = GridHandlesDX9();
    for (int i = 0; i < kKexp; ++i)
        if (i != kModelMatrix || patch) block.handles[i] = LookUpDX9(effect, kNames[i]);
    if (!breakingWaves) return;
    for (int i = kKexp; i < kGridParameterCount; ++i) {
        block.handles[i] = LookUpDX9(effect, kNames[i]);
        // One missing name turns the feature off, yet the loop goes on and fills in the remaining
        // handles. The upload leaves the whole group out once the flag is false.
        if (!block.handles[i]) breakingWaves = false;
    }
}

bool UploadGridParameters(ID3DXEffect* effect, const GridHandlesDX9& h, const ProjectedGrid& grid, bool breakingWaves,
                          bool aboveWater, const Matrix4* modelMatrix, Camera* camera)
{
    Environment* environment = grid.GetEnvironment();
    // Refuses before the batch exists, so no parameter has been written when one of these is
    // missing.
    if (!effect || !environment || !camera) return false;
    ParameterBatchDX9 batch(effect);
    const Vector3& position = camera->GetPosition();
    const double seaLevel = environment->GetSeaLevel();

    batch.Vector(h[kZNearFar], static_cast<float>(grid.GetNearClip()), static_cast<float>(grid.GetFarClip()), 0.0f, 1.0f);
    batch.Bool(h[kUnderwater], !aboveWater);
    batch.Vector(h[kFogColor], aboveWater ? environment->GetAboveWaterFogColor() : environment->GetBelowWaterFogColor());
    batch.Float(h[kFogDensity], FogDensityDX9(aboveWater ? environment->GetAboveWaterVisibility()
                                                          : environment->GetBelowWaterVisibility()));
    // This density is written whether the camera is above or below the water. It follows the
    // separate attenuation visibility when that is switched on and otherwise the ordinary
    // underwater visibility.
    batch.Float(h[kFogDensityBelow], FogDensityDX9(environment->IsBelowWaterAttenuationVisibilityOn()
                                                        ? environment->GetBelowWaterAttenuationVisibility()
                                                        : environment->GetBelowWaterVisibility()));
    batch.Vector(h[kCameraPos], position);
    batch.Bool(h[kDepthOnly], false);

    Matrix4 modelview = camera->GetModelviewMatrix();
    // Row 3 holds the translation. Clearing it on round worlds leaves a view that only rotates, so
    // the combined inverse below yields positions relative to the camera instead of ones with
    // planet-sized offsets. It must happen before the product is formed, and the modelview
    // parameter gets the same reduced matrix.
    if (IsRound(camera->GetCoordinateSystem())) modelview.elem[3][0] = modelview.elem[3][1] = modelview.elem[3][2] = 0.0;
    const Matrix4& projection = camera->GetProjectionMatrix();
    Matrix4 inverse;
    modelview.Multiply(projection).Inverse(inverse, 1e-12);
    batch.Matrix(h[kInvModelviewProj], inverse);
    batch.Matrix(h[kModelview], modelview);
    batch.Matrix(h[kProjection], projection);
    if (modelMatrix) batch.Matrix(h[kModelMatrix], *modelMatrix);
    batch.Float(h[kDepthOffset], grid.GetDepthOffset());
    batch.Float(h[kReflectivityScale], grid.GetReflectivityScale());
    batch.Float(h[kTransparency], environment->GetTransparency());
    batch.Matrix(h[kCubeMapMatrix], environment->GetEnvironmentMapMatrix());
    batch.Matrix(h[kPlanarReflectionMapMatrix], environment->GetPlanarReflectionMapMatrix());
    Matrix4 projector;
    grid.ComputeProjectorMatrix(projector, environment->GetMaximumWaveHeight(), camera);
    batch.Matrix(h[kGridScale], projector);
    Matrix3 basis, inverseBasis;
    grid.ComputeBasis(basis, inverseBasis, camera);
    batch.Matrix(h[kBasis], basis);
    batch.Matrix(h[kInvBasis], inverseBasis);
    batch.Float(h[kGridSize], grid.GetGridResolution());
    batch.Float(h[kPlanarHeight], grid.GetPlanarHeight());
    batch.Float(h[kPlanarAdjust], grid.GetPlanarAdjust());
    batch.Float(h[kPlanarReflectionBlend], grid.GetPlanarReflectionBlend());
    // The point and normal describe one plane together, so it is computed only when the effect
    // takes both.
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

    // An effect keeps its parameter values between uploads, so the flag has to be written as false
    // when there is no map, or the one from an earlier frame would still count as present. Texture
    // and matrix are left alone in that case.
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

    // The environment's system decides here, while the view matrix above was reduced by the
    // camera's, so the two have to agree.
    const CoordinateSystem system = environment->GetCoordinateSystem();
    if (IsRound(system)) {
        Vector3 pole, north, east;
        grid.ComputeNorthEast(camera->GetUpVector(), pole, north, east);
        batch.Vector(h[kNorthPole], pole);
        batch.Vector(h[kEast], east);
        batch.Vector(h[kNorth], north);
        const Vector3& radii = grid.GetRadii();
        // The radii grow by the sea level so that the ellipsoid's surface is the water: a sea
        // level of 10 turns 6378137 into 6378147.
        const Vector3 grown(radii.x + seaLevel, radii.y + seaLevel, radii.z + seaLevel);
        batch.Vector(h[kRadii], grown);
        batch.Vector(h[kOneOverRadii], Vector3(1.0 / grown.x, 1.0 / grown.y, 1.0 / grown.z));
        // The vector from the camera to the planet's centre; the point where it meets the
        // ellipsoid serves as the sea surface beneath the camera.
        Vector3 down = -position;
        down.Normalize();
        Vector3 hit;
        grid.IntersectEllipsoid(position, down, hit, 0.0);
        // The gradient of x²/a² + y²/b² + z²/c² points along hit divided by the squared radii,
        // which gives the surface normal. On a sphere this is simply the direction from the centre
        // to the hit.
        Vector3 normal(hit.x / (grown.x * grown.x), hit.y / (grown.y * grown.y), hit.z / (grown.z * grown.z));
        normal.Normalize();
        // Signed height for the plane's fourth component: 100 above the surface gives 100, and 5
        // below it gives -5 after the next test.
        double distance = (position - hit).Length();
        if (hit.Dot(hit) > position.Dot(position)) distance = -distance;  // the camera is below the surface
        batch.Vector(h[kPlane], static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z),
                     static_cast<float>(distance));
        // Wraps the position so that it keeps its fine digits in single precision. An x of 6378137
        // becomes 6428137 mod 100000 = 28137. fmod keeps the sign of its input, so -6378137
        // becomes -28137 and results lie between -100000 and 100000.
        batch.Vector(h[kReferenceLocation],
                     Vector3(std::fmod(position.x + 50000.0, 100000.0), std::fmod(position.y + 50000.0, 100000.0),
                             std::fmod(position.z + 50000.0, 100000.0)));
    } else {
        const double height = system == FLAT_ZUP ? position.z : position.y;
        // A camera exactly at sea level would lie in the plane, so the plane is raised a little.
        // With sea level and camera both at 0 the fourth component becomes -0.01; at any other
        // height it is the negated sea level.
        const double level = height == seaLevel ? seaLevel + 0.01 : seaLevel;
        if (system == FLAT_ZUP) batch.Vector(h[kPlane], 0.0f, 0.0f, 1.0f, static_cast<float>(-level));
        else batch.Vector(h[kPlane], 0.0f, 1.0f, 0.0f, static_cast<float>(-level));
    }
    return batch.Finish("Failed to set one or more shader parameters in the DX9 projected grid shader.");
}

} // namespace Marova
