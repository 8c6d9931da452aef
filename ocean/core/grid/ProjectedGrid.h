#pragma once
// The graphics-neutral base of the ocean surface geometry. It owns the water
// model and the lighting model, knows the shape of the world (WGS84
// ellipsoid, sphere or flat plane, Z or Y up) and computes what the renderers
// need to lay a screen-space grid over the visible sea: the local basis at
// the camera, the projector matrix, the horizon, the sea-floor plane, ray and
// segment intersections with the sea surface and the placement of the
// near-camera mesh. Each graphics interface derives its own grid and
// implements the drawing operations; NO_RENDERER uses this class itself.
//
// Conventions: points are row vectors (p' = p * M); a camera's modelview and
// projection follow that convention; homogeneous points are Vector4s.
#include <Marova/CoordinateSystem.h>
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/MemObject.h>
#include <Marova/UserShaderList.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>
#include <Marova/WaterModelType.h>

#include "base/SeaFrame.h"

#include "GridRowWarp.h"
#include "GridTileClassifier.h"
#include "SeaOnScreen.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Marova {

class Camera;
class Environment;
class LandHeights;
struct GridFrame;
class OceanLightingModel;
class Stream;
class WakeManager;
class WaterModel;

class ProjectedGrid : public MemObject {
public:
    // Sets the defaults and reads "depth-texture-size". Breaking waves makes
    // the renderers hand the environment's breaking-wave settings to the shader.
    explicit ProjectedGrid(bool breakingWaves);

    ProjectedGrid(const ProjectedGrid&) = delete;
    ProjectedGrid& operator=(const ProjectedGrid&) = delete;

    // Drawing operations, in the order the renderers override them. "context"
    // is the host's command stream, null for the renderer's default one.
    // Shader and texture results are the graphics interface's names or
    // objects; 0 means none.

    // Prepares per-context data ahead of the first draw.
    virtual bool SetupContext(Stream* context, Camera* camera);
    // False for a null environment. Otherwise reads the grid's settings and
    // sets the world shape from the environment's coordinate system.
    virtual bool Initialize(Environment* environment, WaterModelType waterModelType, int gridResolution,
                            int meshResolution);
    // Deletes the water model and the lighting model.
    virtual ~ProjectedGrid();
    // Binds the patch program for host geometry.
    virtual bool SetPatchShader(double time, int vertexStride, int positionOffset, bool doublePrecisionVertices,
                                const Matrix4* modelMatrix, bool aboveWater, bool depthPass, bool decalPass,
                                Stream* context, Camera* camera);
    virtual bool SetPatchMatrix(const Matrix4& modelMatrix, Stream* context, Camera* camera);
    virtual bool UnsetPatchShader(bool depthPass, bool decalPass, Stream* context, Camera* camera);
    virtual void Draw(double time, bool depthWrites, bool aboveWater, bool depthPass, Stream* context, Camera* camera);
    virtual std::uint64_t GetShader(Stream* context, Camera* camera);
    virtual std::uint64_t GetPatchShader(Stream* context, Camera* camera);
    virtual void D3D9DeviceLost();
    virtual void D3D9DeviceReset();
    virtual bool PushState(Stream* context);
    virtual bool PopState(Stream* context);
    virtual bool SetDefaultState(Stream* context);
    virtual bool ReloadShaders(const UserShaderList& userShaders, bool reloadWakes);
    virtual std::uint64_t GetDepthTexture(Stream* context, Camera* camera);

    // Ownership of the models passes to the grid; the one held before is not
    // deleted (its owner replaces it deliberately).
    void SetWaterModel(WaterModel* waterModel) { waterModel_ = waterModel; }
    WaterModel* GetWaterModel() const { return waterModel_; }
    void SetLightingModel(OceanLightingModel* lightingModel) { lightingModel_ = lightingModel; }
    OceanLightingModel* GetLightingModel() const { return lightingModel_; }
    // Not owned.
    void SetWakeManager(WakeManager* wakeManager) { wakeManager_ = wakeManager; }
    WakeManager* GetWakeManager() const { return wakeManager_; }
    Environment* GetEnvironment() const { return environment_; }
    // What the ocean measured of the environment for the call it draws in.
    void SetSeaFrame(const SeaFrame& frame) { seaFrame_ = frame; }
    const SeaFrame& GetSeaFrame() const { return seaFrame_; }

    // --- Local frames -----------------------------------------------------

    // North and east at a point of a round world with the given up direction.
    // On the polar axis the pole becomes (1, 0, 0).
    void ComputeNorthEast(const Vector3& up, Vector3& pole, Vector3& north, Vector3& east) const;
    // Columns east, north, up at the camera (the ellipsoid normal); the
    // inverse is the transpose. Flat worlds, and a null camera, get the fixed
    // basis of ComputeFlatBasis.
    void ComputeBasis(Matrix3& basis, Matrix3& inverseBasis, const Camera* camera) const;
    void ComputeBasisMatrix(Matrix3& basis, const Camera* camera) const;
    void ComputeInverseBasis(Matrix3& inverseBasis, const Camera* camera) const;
    // Identity for the Z-up systems; rows (1,0,0), (0,0,1), (0,-1,0) for Y up.
    void ComputeFlatBasis(Matrix3& basis) const;

    // --- Surface intersections ----------------------------------------------

    // The sea surface along a ray of "intersection-vector-length"; false
    // without environment or when the ray misses.
    bool GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& hit) const;
    // The nearer crossing of a ray's line with the ellipsoid grown by
    // altitude + sea level, for rays pointing towards its centre (false for
    // rays pointing away). From inside, that crossing lies behind the origin.
    bool IntersectEllipsoid(const Vector3& origin, const Vector3& direction, Vector3& hit, double altitude) const;
    // The segment from a to a + b against the grown ellipsoid: b is the
    // segment's extent, not its end. The hit is written whenever the line
    // meets the ellipsoid (zero when it does not); true when it lies on the
    // segment.
    bool IntersectEllipsoidSegment(const Vector3& a, const Vector3& b, Vector3& hit, double altitude) const;
    // Round worlds: the segment (origin, extent) against the sea surface; at a
    // non-zero altitude the hit on the grown ellipsoid is brought back to the
    // sea surface along its local normal. Result w is 1.
    bool IntersectSurfaceSegment(const Vector4& origin, const Vector4& extent, Vector4& result,
                                 double altitude) const;
    // Flat worlds: the segment (origin, extent) against the plane offset by
    // the altitude, its hit dropped onto the sea-level plane. Result w is 1.
    bool IntersectPlaneSegment(const Vector4& origin, const Vector4& extent, Vector4& result,
                               double altitude) const;
    // Whether the surface lies under the camera within
    // "intersection-vector-length-above-water"; false for a null camera.
    bool IsSurfaceBelowCamera(const Camera* camera) const;

    // --- Placement of the grid and mesh ----------------------------------------

    // The sea floor under the camera: point and normal. False when the surface
    // is neither below nor above the camera (the point is then 1000 units
    // below the camera and the normal the camera's up vector).
    bool ComputeFloorPlane(Vector3& point, Vector3& normal, Camera* camera) const;
    // The horizon's screen offset and roll angle; false unless the horizon
    // crosses the screen's edges exactly twice.
    bool ComputeHorizon(Vector3& offset, double& angle, const Camera* camera) const;
    // The part of the unit grid, along its second coordinate (-1 to 1), that
    // the sea fills on screen: the rows between lie on the water, the others
    // beyond the horizon.
    struct GridRows {
        double low = -1.0;
        double high = 1.0;
    };
    // How the grid program's rows spread out toward the camera (GridRowWarp.h)
    // for the projector and its sea rows: up to twice the grid's spacing
    // (rows then as far apart on screen as the columns of a 16:9 view), and
    // no further apart on the sea than a texel of the wave displacement (half
    // a texel with the detail displacement), measured under the grid's
    // middle column, where the rows lie nearest each other. The identity warp
    // for round worlds and water models without a texel size.
    GridRowWarp ComputeRowWarp(const Matrix4& projector, const GridRows& rows, const Camera* camera) const;
    // The finest detail of the wave displacement the vertices sample (world
    // units): a texel of its map, half one with the detail displacement; 0
    // for round worlds and water models without a texel size.
    double GetWaveFeatureSize() const;
    // The grid's own part of what its tiles of tileCells x tileCells cells,
    // placed by the frame's projector and rows' warp, are told from
    // (GridTileClassifier): its world, its sea and its host's terrain.
    GridTileInputs GetTileInputs(const GridFrame& frame, const Camera* camera, int tileCells) const;
    // The matrix that lays the unit grid over the screen ("gridScale"): its
    // rows run along the horizon and span the screen, with room around it for
    // waves of the maximum height times the grid clip factor; identity
    // without environment or camera.
    void ComputeProjectorMatrix(Matrix4& projector, double maximumWaveHeight, const Camera* camera) const;
    // The same with the margin of GetDisplacementMargin: what the renderers
    // draw with. When rows is given it receives the rows that reach the sea
    // (on flat worlds, where the horizon is a straight line on screen; all of
    // them elsewhere), so a renderer may leave the others out.
    void ComputeProjectorMatrix(Matrix4& projector, const Camera* camera, GridRows* rows = nullptr) const;
    // On a flat world, from a camera above the waves' reach, the rectangle
    // of the view (normalised device coordinates) outside which no sea
    // shows (SeaOnScreen.h); false where it cannot tell.
    bool GetSeaScreenRect(const Camera* camera, ScreenRect& rect) const;
    // How far (world units) waves may move the surface, which the projector
    // leaves around the view: the water model's bound for the sea it holds
    // now (WaterModel::GetDisplacementBound), else the sea frame's largest
    // wave height times the grid clip factor.
    double GetDisplacementMargin() const;
    // Model matrix of the near-camera mesh, snapped to the FFT tile.
    void ComputeMeshMatrix(Matrix4& meshMatrix, const Camera* camera) const;
    // Whether this frame draws the near-camera mesh instead of the grid.
    bool UseMesh(const Camera* camera) const;

    // --- Water model queries ---------------------------------------------------

    // The water model's depth and floor normal; 0 and the normal untouched
    // without a water model.
    float GetWaterDepth(Vector3& floorNormal, Camera* camera) const;
    // The water model's two shallow-water directions: the first as the
    // result, the second through the argument; zeros without a water model.
    float GetShallowWaterDirections(float& second) const;

    // --- Settings -------------------------------------------------------------

    int GetGridResolution() const { return gridResolution_; }
    int GetMeshResolution() const { return meshResolution_; }
    const Vector3& GetRadii() const { return radii_; }
    const Vector3& GetPolarAxis() const { return polarAxis_; }
    WaterModelType GetWaterModelType() const { return waterModelType_; }
    CoordinateSystem GetCoordinateSystem() const { return coordinateSystem_; }
    bool IsFlat() const { return coordinateSystem_ == FLAT_ZUP || coordinateSystem_ == FLAT_YUP; }
    float GetPlanarHeight() const { return planarHeight_; }
    double GetMaximumAllowableDisplacement() const { return maxAllowableDisplacement_; }
    double GetGridExpansionScale() const { return gridExpansionScale_; }
    float GetPlanarAdjust() const { return planarAdjust_; }
    void SetPlanarReflectionBlend(float blend) { planarReflectionBlend_ = blend; }
    float GetPlanarReflectionBlend() const { return planarReflectionBlend_; }
    bool HasBreakingWaves() const { return breakingWaves_; }
    float GetDepthOffset() const { return depthOffset_; }
    double GetGridHorizonOffset() const { return gridHorizonOffset_; }
    bool IsDoubleSided() const { return doubleSided_; }
    // The host's terrain, drawn before the sea: heights (world units) over
    // a map of width x height samples, row after row, and the matrix that
    // takes a world point (w = 1, row vector) to the map's (u, v). Null
    // heights: none.
    void SetHidingTerrain(const float* heights, int width, int height, const Matrix4& worldToMap);
    const LandHeights* GetHidingTerrain() const { return hidingTerrain_; }
    // How far from the camera the hiding terrain is drawn whole (world
    // units; 0: nowhere).
    void SetTerrainHidesSeaWithin(double distance) { terrainHidesSeaWithin_ = distance; }
    double GetTerrainHidesSeaWithin() const { return terrainHidesSeaWithin_; }
    // Draw the surface's triangles as lines (heeded by the Direct3D 11 renderer).
    void SetWireframe(bool wireframe) { wireframe_ = wireframe; }
    bool IsWireframe() const { return wireframe_; }
    bool HasAlphaMask() const { return alphaMask_; }
    double GetIntersectionVectorLength() const { return intersectionVectorLength_; }
    double GetIntersectionVectorLengthAboveWater() const { return intersectionVectorLengthAboveWater_; }
    double GetIntersectionVectorLengthProjection() const { return intersectionVectorLengthProjection_; }
    double GetGridClipFactor() const { return gridClipFactor_; }
    double GetNearClip() const { return nearClip_; }
    double GetFarClip() const { return farClip_; }
    float GetReflectivityScale() const { return reflectivityScale_; }
    float GetFFTTileSizeX() const { return fftTileSizeX_; }
    float GetFFTTileSizeY() const { return fftTileSizeY_; }
    double GetMeshSwitchAltitude() const { return meshSwitchAltitude_; }
    double GetMeshSize() const { return meshSize_; }
    bool IsMeshEnabled() const { return useMesh_; }
    int GetDepthTextureSize() const { return depthTextureSize_; }
    int GetDetailOctaves() const { return detailOctaves_; }
    const Vector3& GetDoubleRefractionColor() const { return doubleRefractionColor_; }
    float GetDoubleRefractionIntensity() const { return doubleRefractionIntensity_; }
    double GetMeanEarthRadius() const { return meanEarthRadius_; }
    float GetGamma() const { return gamma_; }
    float GetVisibility() const { return visibility_; }
    bool GetAdjustMeshSwitchWithZoom() const { return adjustMeshSwitchWithZoom_; }

protected:
    double GetSeaLevel() const;
    // Holds the depth-texture size to the device's largest texture side (the
    // default when it is larger; a side below 1 leaves it); renderers call it
    // as they initialise.
    void FitDepthTextureSize(int largestSide);

private:
    // The projector for waves that reach waveReach (world units) above and
    // below the sea, and the rows on the sea when asked.
    void ComputeProjector(Matrix4& projector, GridRows* rows, double waveReach, const Camera* camera) const;
    // Flat worlds: the rows between the screen's edge and the horizon line
    // (the vanishing line of the sea plane), on the side that shows the
    // surface. m and inverse: the camera-relative view and projection and
    // its inverse; angle and offset: the grid's frame on screen; scaleY and
    // shiftY: how the grid's rows map onto that frame.
    void ComputeSeaRows(GridRows& rows, const Camera* camera, const Matrix4& m, const Matrix4& inverse, double angle,
                        const Vector3& offset, double scaleY, double shiftY) const;
    void ReadSettings();
    void SetWorldShape(CoordinateSystem coordinateSystem);
    // Segment test of the sea surface for the world's shape, altitude 0.
    bool IntersectSurface(const Vector3& origin, const Vector3& extent, double altitude, Vector3& hit) const;

    int gridResolution_ = 128;
    Environment* environment_ = nullptr;
    SeaFrame seaFrame_;
    Vector3 radii_;              // world units; zero for flat worlds
    Vector3 polarAxis_;          // zero for flat worlds
    WaterModel* waterModel_ = nullptr;            // owned
    OceanLightingModel* lightingModel_ = nullptr; // owned
    WakeManager* wakeManager_ = nullptr;          // not owned
    WaterModelType waterModelType_ = PHILLIPS;
    float planarHeight_ = 100.0f;
    double maxAllowableDisplacement_ = 1.5;
    // Kept for hosts that read it: the projector now fits the screen exactly
    // and no longer grows an offset square by it.
    double gridExpansionScale_ = 1.3;
    float planarAdjust_ = 10.0f;
    float planarReflectionBlend_ = 1.0f;
    bool breakingWaves_;
    float depthOffset_ = 0.0f;
    double gridHorizonOffset_ = 0.001;     // normalised screen units
    bool doubleSided_ = false;
    bool wireframe_ = false;
    bool alphaMask_ = false;
    double intersectionVectorLength_ = 100000.0;
    double intersectionVectorLengthAboveWater_ = 100000.0;
    double intersectionVectorLengthProjection_ = 100000.0;
    double gridClipFactor_ = 4.0;
    double nearClip_ = -1.0;               // depth of the near and far planes
    double farClip_ = 1.0;                 // in normalised device coordinates
    float reflectivityScale_ = 1.0f;
    float fftTileSizeX_ = 512.0f;
    float fftTileSizeY_ = 512.0f;
    double meshSwitchAltitude_ = 1000.0;
    double meshSize_ = 50000.0;
    bool useMesh_ = false;
    bool detailDisplacement_ = false;
    int depthTextureSize_ = 512;
    int meshResolution_ = 0;
    int detailOctaves_ = 3;
    Vector3 doubleRefractionColor_{0.3, 0.7, 0.6};
    float doubleRefractionIntensity_ = 1.0f;
    double meanEarthRadius_ = 6371009.0;
    float gamma_ = 1.0f;
    float visibility_ = 1.0f;
    bool adjustMeshSwitchWithZoom_ = true;
    LandHeights* hidingTerrain_ = nullptr;  // owned
    double terrainHidesSeaWithin_ = 0.0;    // world units
    CoordinateSystem coordinateSystem_ = WGS84_ZUP;
};

} // namespace Marova
