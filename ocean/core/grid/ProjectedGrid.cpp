// Settings, world shape and life cycle of the projected grid, and the base
// behaviour of its drawing operations (a grid without a graphics interface
// draws nothing).
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "GridFrame.h"
#include "LandHeights.h"
#include "water/OceanLightingModel.h"
#include "ProjectedGrid.h"
#include "water/WaterModel.h"

#include "base/ConfiguredSizes.h"

namespace Marova {

namespace {

// A length in metres from the configuration, in world units. Read into the
// metric default each time, so a repeated Initialize does not scale twice.
template <typename T>
T ReadLength(const char* key, T metres, double unitScale)
{
    // The getter follows the type of the default passed in: 100.0f is read as a float, 1000.0 as a
    // double. Dropping or adding the f at a call changes which one is used.
    if constexpr (sizeof(T) == sizeof(float)) {
        Configuration::GetFloat(key, &metres);
    } else {
        Configuration::GetDouble(key, &metres);
    }
    // The unit scale is metres per world unit: at 0.5, 100 metres become 200 units. It must not be
    // zero.
    return static_cast<T>(metres / unitScale);
}

} // namespace

// Only the depth texture's size is read this early. The settings in ReadSettings need the
// environment's unit scale and wait for Initialize.
ProjectedGrid::ProjectedGrid(bool breakingWaves) : breakingWaves_(breakingWaves)
{
    Configuration::GetInt("depth-texture-size", &depthTextureSize_);
    depthTextureSize_ = CheckConfiguredSize("depth-texture-size", depthTextureSize_, 1, kLargestTextureSide, 512);
}

// Checks the size the constructor settled on once more, now with the device's own limit as the
// upper bound, so it can only be called once the device is known.
void ProjectedGrid::FitDepthTextureSize(int largestSide)
{
    if (largestSide < 1) return;  // the device did not say
    depthTextureSize_ = CheckConfiguredSize("depth-texture-size", depthTextureSize_, 1, largestSide, 512,
                                            " on this device");
}

// The grid owns these three objects, any of which may be null. The environment is not deleted, so
// it has to be released elsewhere.
ProjectedGrid::~ProjectedGrid()
{
    delete waterModel_;
    delete lightingModel_;
    delete hidingTerrain_;
}

// Replaces the terrain, or removes it when there are no heights. LandHeights keeps only its own
// minima and maxima, so the caller may free heights once this returns.
void ProjectedGrid::SetHidingTerrain(const float* heights, int width, int height, const Matrix4& worldToMap)
{
    delete hidingTerrain_;
    // Cleared before the early return, or the destructor would delete the old terrain a second
    // time.
    hidingTerrain_ = nullptr;
    if (!heights || width < 1 || height < 1) return;
    hidingTerrain_ = new LandHeights();
    hidingTerrain_->Build(heights, width, height, worldToMap);
}

// Gathers what the tiles need from the frame and from the grid's present settings. The values are
// a snapshot: later changes to the grid do not reach inputs already handed out.
GridTileInputs ProjectedGrid::GetTileInputs(const GridFrame& frame, const Camera* camera, int tileCells) const
{
    GridTileInputs inputs;
    inputs.projector = frame.projector;
    inputs.warp = frame.warp;
    inputs.camera = camera;
    inputs.gridResolution = gridResolution_;
    inputs.tileCells = tileCells;
    // Without an environment, as before Initialize, the world does not count as flat.
    inputs.flat = environment_ && IsFlat();
    inputs.zUp = coordinateSystem_ == FLAT_ZUP;
    inputs.seaLevel = GetSeaLevel();
    inputs.nearClip = nearClip_;
    inputs.farClip = farClip_;
    inputs.depthOffset = depthOffset_;
    inputs.waveReach = GetDisplacementMargin();
    inputs.dampingDistance = waterModel_ ? waterModel_->GetDisplacementDampingDistance() : 0.0;
    // Still owned by the grid: the next SetHidingTerrain deletes it, so inputs taken before that
    // call must not be used after it.
    inputs.terrain = hidingTerrain_;
    inputs.terrainHidesSeaWithin = terrainHidesSeaWithin_;
    return inputs;
}

// Can be called again to start over with another environment. Without one it returns false before
// touching any member, so earlier settings stay in force.
bool ProjectedGrid::Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                               int meshResolution)
{
    if (!environment) return false;

    meshResolution_ = meshResolution;
    // Set afresh each time, so that a repeated call does not start from the clip range of an
    // earlier renderer.
    nearClip_ = -1.0;
    farClip_ = 1.0;
    environment_ = environment;
    gridResolution_ = gridResolution;
    waterModelType_ = waterModelType;

    const RendererType renderer = environment->GetRendererType();
    // Leans on the order of the enum: renderers before DIRECTX9, and NO_RENDERER, read the OpenGL
    // keys, and all others the DirectX ones. A renderer added after DIRECTX9 falls in with DirectX
    // unless it is named here.
    if (renderer < DIRECTX9 || renderer == NO_RENDERER) {
        Configuration::GetDouble("opengl-near-clip", &nearClip_);
        Configuration::GetDouble("opengl-far-clip", &farClip_);
    } else {
        Configuration::GetDouble("directx-near-clip", &nearClip_);
        Configuration::GetDouble("directx-far-clip", &farClip_);
    }

    // Needs environment_ set above for the unit scale, and must come before SetWorldShape, which
    // takes the mean earth radius read here.
    ReadSettings();
    SetWorldShape(environment->GetCoordinateSystem());
    return true;
}

// Values passed through ReadLength are metres and end up in world units; those read straight from
// the configuration are kept as they stand, whatever the unit scale. A new length in metres
// therefore has to go through ReadLength.
void ProjectedGrid::ReadSettings()
{
    const double unitScale = environment_->GetUnitScale();

    planarHeight_ = ReadLength("grid-planar-height", 100.0f, unitScale);
    Configuration::GetDouble("max-allowable-displacement", &maxAllowableDisplacement_);
    Configuration::GetDouble("grid-expansion-scale", &gridExpansionScale_);
    planarAdjust_ = ReadLength("planar-adjust", 10.0f, unitScale);
    Configuration::GetDouble("grid-horizon-offset", &gridHorizonOffset_);
    Configuration::GetBool("grid-double-sided", &doubleSided_);
    Configuration::GetBool("alpha-mask", &alphaMask_);
    Configuration::GetDouble("intersection-vector-length", &intersectionVectorLength_);
    Configuration::GetDouble("intersection-vector-length-above-water", &intersectionVectorLengthAboveWater_);
    Configuration::GetDouble("intersection-vector-length-projection", &intersectionVectorLengthProjection_);
    Configuration::GetDouble("grid-clip-factor", &gridClipFactor_);
    // The grid's own tile default is half the water model's.
    fftTileSizeX_ = ReadLength("fft-grid-size-x", 512.0f, unitScale);
    fftTileSizeY_ = ReadLength("fft-grid-size-y", 512.0f, unitScale);
    meshSwitchAltitude_ = ReadLength("mesh-switch-altitude", 1000.0, unitScale);
    meshSize_ = ReadLength("mesh-size", 50000.0, unitScale);
    Configuration::GetBool("use-mesh", &useMesh_);
    Configuration::GetBool("detail-displacement", &detailDisplacement_);
    Configuration::GetInt("num-detail-octaves", &detailOctaves_);
    Configuration::GetDouble("double-refraction-r", &doubleRefractionColor_.x);
    Configuration::GetDouble("double-refraction-g", &doubleRefractionColor_.y);
    Configuration::GetDouble("double-refraction-b", &doubleRefractionColor_.z);
    Configuration::GetFloat("double-refraction-intensity", &doubleRefractionIntensity_);
    meanEarthRadius_ = ReadLength("mean-earth-radius-meters", 6371009.0, unitScale);
    Configuration::GetBool("adjust-mesh-switch-with-zoom", &adjustMeshSwitchWithZoom_);
}

void ProjectedGrid::SetWorldShape(CoordinateSystem coordinateSystem)
{
    // Cleared first, because the flat cases set neither: a grid that turns from round to flat
    // would otherwise keep its old radii and axis.
    radii_ = Vector3();
    polarAxis_ = Vector3();
    switch (coordinateSystem) {
    case WGS84_ZUP:
    case WGS84_YUP: {
        const double unitScale = environment_->GetUnitScale();
        const double equatorial = ReadLength("equatorial-earth-radius-meters", 6378137.0, unitScale);
        const double polar = ReadLength("polar-earth-radius-meters", 6356752.3142, unitScale);
        if (coordinateSystem == WGS84_ZUP) {
            // The polar radius goes with the axis named in polarAxis_, here z and below y. The two
            // have to change together.
            radii_ = Vector3(equatorial, equatorial, polar);
            polarAxis_ = Vector3(0, 0, 1);
        } else {
            radii_ = Vector3(equatorial, polar, equatorial);
            polarAxis_ = Vector3(0, 1, 0);
        }
        break;
    }
    case SPHERICAL_ZUP:
    case SPHERICAL_YUP:
        // Already in world units from ReadSettings, so it is not scaled again.
        radii_ = Vector3(meanEarthRadius_, meanEarthRadius_, meanEarthRadius_);
        polarAxis_ = coordinateSystem == SPHERICAL_ZUP ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        break;
    case FLAT_ZUP:
    case FLAT_YUP:
        break;
    }
    coordinateSystem_ = coordinateSystem;
}

// Finds the sea surface over or under the camera and goes down from there by the water's depth.
// The plane's normal is the floor's own where the water model supplies one.
bool ProjectedGrid::ComputeFloorPlane(Vector3& point, Vector3& normal, Camera* camera) const
{
    if (!camera) return false;

    const Vector3 up = camera->GetUpVector();
    const Vector3& position = camera->GetPosition();
    // Set before the search, so that after a miss the caller still holds a level plane 1000 units
    // below the camera, although the result is false. Without a camera both outputs stay
    // untouched.
    normal = up;
    point = position - up * 1000.0;

    Vector3 hit;
    // Looks down first, for a camera above the sea, and only if that misses looks up, for one
    // under water.
    if (!GetIntersection(position, -up, hit) && !GetIntersection(position, up, hit)) return false;

    // Passes normal on to be overwritten. Without a water model it stays the camera's up and the
    // depth is 0, which puts the floor at the sea surface.
    const float depth = GetWaterDepth(normal, camera);
    point = hit - up * depth;
    return true;
}

float ProjectedGrid::GetWaterDepth(Vector3& floorNormal, Camera* camera) const
{
    return waterModel_ ? waterModel_->GetDepthAndFloorNormal(floorNormal, camera) : 0.0f;
}

// Hands back two values of the water model, the parameter as the result and the wave direction
// through second. Both are 0 without a model, so second is set on either path.
float ProjectedGrid::GetShallowWaterDirections(float& second) const
{
    if (!waterModel_) {
        second = 0.0f;
        return 0.0f;
    }
    second = waterModel_->GetShallowWaterWaveDirection();
    return waterModel_->GetShallowWaterParameter();
}

// Base behaviour of the drawing operations.

bool ProjectedGrid::SetupContext(Stream*, Camera*) { return true; }

// The patch operations report false here, so a caller can tell that no shader or matrix was set,
// whereas SetupContext and ReloadShaders report true, having nothing that could fail.
bool ProjectedGrid::SetPatchShader(double, int, int, bool, const Matrix4*, bool, bool, bool, Stream*, Camera*)
{
    return false;
}

bool ProjectedGrid::SetPatchMatrix(const Matrix4&, Stream*, Camera*) { return false; }

bool ProjectedGrid::UnsetPatchShader(bool, bool, Stream*, Camera*) { return false; }

void ProjectedGrid::Draw(double, bool, bool, bool, Stream*, Camera*) {}

// 0 stands for no shader, as it does for no texture in GetDepthTexture.
std::uint64_t ProjectedGrid::GetShader(Stream*, Camera*) { return 0; }

std::uint64_t ProjectedGrid::GetPatchShader(Stream*, Camera*) { return 0; }

void ProjectedGrid::D3D9DeviceLost() {}

void ProjectedGrid::D3D9DeviceReset() {}

bool ProjectedGrid::PushState(Stream*) { return false; }

bool ProjectedGrid::PopState(Stream*) { return false; }

bool ProjectedGrid::SetDefaultState(Stream*) { return false; }

bool ProjectedGrid::ReloadShaders(const UserShaderList&, bool) { return true; }

std::uint64_t ProjectedGrid::GetDepthTexture(Stream*, Camera*) { return 0; }

} // namespace Marova
