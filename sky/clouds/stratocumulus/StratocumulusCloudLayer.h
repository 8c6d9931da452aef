#pragma once
// The volumetric stratocumulus deck. Seeding grows its clouds once, with a
// stochastic cellular automaton on a voxel grid filling the deck's box,
// around cloud ellipsoids placed to a coverage target; the grid becomes a
// two-channel volume per camera stream (occupancy and light) that is lit on
// the CPU a horizontal slice at a time as the sun moves, and ray-marched by
// the stratocumulus program over the deck's bounding box. The clouds seeding
// lists only mark where the ellipsoids went; they are never drawn. The deck
// itself is the renderable the renderer queues.
//
// Seeding grows in steps: the ellipsoids, the automaton and the volume are
// made on the CPU (Grow, any thread), the texture, box and programs on the
// drawing thread (FinishGrowth).
#include "StratocumulusAutomaton.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <string>

namespace Welkara {

class StratocumulusCloudLayerTcsUserData;
class StratocumulusShaderConstantLocations;

class StratocumulusCloudLayer : public CloudDeck, public Renderable {
public:
    // Reads the "stratocumulus-*" settings.
    explicit StratocumulusCloudLayer(const FrameContext* context);
    ~StratocumulusCloudLayer() override;

    // Also takes the deck out of the stream renderer's queue.
    void DeleteClouds(ThreadCameraStreamData* stream) override;
    // What every deck refuses is refused (NaN, infinities, negative sizes,
    // more than kMaxBaseSize); a size within that is kept to the configured
    // maximum ("stratocumulus-max-size").
    bool SetBaseLength(double length) override;
    bool SetBaseWidth(double width) override;
    // Under the base, within the deck (anywhere for a wrapping deck), while
    // the deck has precipitation and is enabled for the stream.
    bool HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream) override;
    // Within the deck's box (its top included) and one of its clouds.
    bool IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream) override;
    // Grows the stream's clouds and volume. False when the stream's renderer
    // is not initialised, when the settings make no grid (no voxel
    // dimension, or more voxels than the deck may hold), or when the volume
    // would have a longer side than the renderer's 3D textures, which the
    // seeding shortfall then says.
    bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;
    // The deck's block (settings, the stream's light and box, the volume),
    // then the common part.
    bool Serialize(std::ostream& out, ThreadCameraStreamData* stream) override;
    // A block whose box or grid sizes do not fit (the renderer's 3D textures
    // too), a short block or a refused common part leave the deck and the
    // stream as they were.
    bool Unserialize(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) override;
    bool IsCulledAsWhole() override { return true; }
    // Moves the deck, or for a wrapping deck the volume inside its box; the
    // noise follows the wind either way.
    void ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream) override;
    // The drawing pass rebuilds the box, takes the light and queues the deck.
    bool DrawPass(const CloudPass& pass) override;
    using CloudDeck::Draw;
    void* GetShader(ThreadCameraStreamData* stream) override;
    void ReleaseShader(ThreadCameraStreamData* stream) override;

    // The renderable.
    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;
    // The nearer point of the base or top plane.
    Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream) override;
    // Relights what the light's move asks for and ray-marches the box.
    void Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool allowFade, ThreadCameraStreamData* stream) override;
    double GetDistance(const Vector3* cameraPosition, const Vector3* sortPosition, const Matrix4* modelview,
                       bool rightHanded, bool byScreenDepth, Camera* camera, ThreadCameraStreamData* stream) override;

    // The deck's record in the stream, made on first use; null for a null stream.
    StratocumulusCloudLayerTcsUserData* GetStreamRecord(ThreadCameraStreamData* stream);
    StratocumulusCloudLayerTcsUserData* FindStreamRecord(ThreadCameraStreamData* stream) const;

    // The automaton's grid, alive only while seeding: the deck's grid size,
    // holding the layers up to stampedTop.
    bool AllocateGrid(int sizeX, int sizeZ, int sizeY, int stampedTop);
    StratocumulusAutomaton& GetAutomaton() { return automaton; }
    // Places one cloud at a random centre column while a growth goes on: its
    // marker cloud, its footprint, and its ellipsoid of chances for the grid
    // to come; nothing for a size not above one voxel.
    void StampCloud(double sizeX, double sizeZ, double height);
    // The footprint map of the placed clouds: the columns within hx and hz of
    // (cx, cz), kept within the map along each axis.
    void ResetCoverage();
    void MarkCoverage(int cx, int cz, int hx, int hz);
    double GetCoverage() const;
    void FreeCoverage();
    // One automaton step with the deck's chances and random sequence.
    void EvolveStep();
    // Cuts the grid to two layers above its highest cloud.
    void TrimGrid();
    // The volume of the grid (occupancy, light) and its light modulation,
    // drawn from the deck's sequence.
    void BuildVolume(WkVector<std::uint8_t>* volume, WkVector<std::uint8_t>* modulation);
    // The stream's volume from the grid, and its texture.
    bool BuildVolumeTexture(ThreadCameraStreamData* stream);

    // Relights the record's volume for its light direction: the slices
    // [*first, *end) that changed (an empty range when none did).
    void ComputeLighting(StratocumulusCloudLayerTcsUserData* record, int* first, int* end);
    // One channel of a volume (0 occupancy, 1 light) between voxel centres,
    // at a position in voxels (x, height, z): x and z wrap around the grid;
    // corners above the top or below the base read beyondY, or with
    // beyondY -1 the nearest layer.
    static double SampleVolume(const WkVector<std::uint8_t>& volume, int channel, const Vector3& position,
                               int sizeX, int sizeZ, int sizeY, int beyondY);
    static Vector3 GetRoundCenter() { return Vector3(0.5, 0.5, 4.0); }
    // The texture coordinates (along length, height and width) of a point
    // in the eye space the record's box was last built in.
    Vector3 ComputeTexCoords(const Vector3& eyePoint, StratocumulusCloudLayerTcsUserData* record);
    // Rebuilds the stream's box in the second camera's eye space.
    void UpdateBox(const FrameContext* context, Camera* camera, Camera* camera2, ViewPositionSource* viewSource,
                   ThreadCameraStreamData* stream);

    void GetGridSize(int* x, int* z, int* y) const
    {
        *x = gridX;
        *z = gridZ;
        *y = gridY;
    }
    double GetVoxelDimension() const { return voxelDimension; }
    int GetCoverageCells() const { return coverageCells; }
    int GetCoveredCells() const { return coveredCells; }
    const Vector3& GetOriginShift() const { return originShift; }
    const Vector3& GetNoiseOffset() const { return noiseOffset; }
    // Limits what a deck may hold: its grid and a restored record's volume.
    static constexpr long long kMaxVoxels = 64LL * 1024 * 1024;

protected:
    // Growth: the deck's place and frame and the cloud generator are taken
    // from the stream; the clouds, automaton and volume grow on the CPU; the
    // volume becomes the stream's texture.
    bool PrepareGrowth(const FrameContext* context, ThreadCameraStreamData* stream) override;
    void GrowClouds() override;
    bool FinishClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;

    bool SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData*) override { return true; }
    bool FinishDrawState(int) override { return true; }
    // The clouds are not part of the record.
    bool SerializeClouds(std::ostream&, ThreadCameraStreamData*) override { return true; }
    bool UnserializeClouds(const FrameContext*, std::istream&, ThreadCameraStreamData*) override { return true; }
    void ApplyEarthCurvature(bool, const FrameContext*, Camera*, CloudLayerTcsUserData*) override {}

private:
    struct Block;
    struct Growth;
    // Runs the growth's cloud generator once; with untilCovered, stops as
    // soon as the footprints reach the coverage target.
    void PlaceClouds(bool untilCovered);
    // The volume's texture (and a relight of it) for the stream's record.
    bool LoadVolume(StratocumulusCloudLayerTcsUserData* record);
    // Whether a volume of these voxels (sizeY 0: its height not known yet)
    // has no longer side than the stream's renderer makes 3D textures of
    // (one that does not say takes any); otherwise why, with what would
    // fit, goes to *why when given.
    bool FitsRenderer(ThreadCameraStreamData* stream, int sizeX, int sizeZ, int sizeY, std::string* why);
    // The record's volume and clearance textures, from its volume bytes.
    bool LoadVolumeTextures(StratocumulusCloudLayerTcsUserData* record, const char* debugName);
    // Extinction per unit length of the droplets: pi r^2 times their number
    // per cubic metre.
    double ExtinctionCoefficient() const;
    // Lights one slice for the light travelling along the step.
    void LightSlice(StratocumulusCloudLayerTcsUserData* record, int slice, const Vector3& step, float inCloud);
    // Uploads the slices [first, end) of the volume into its texture.
    void UploadSlices(StratocumulusCloudLayerTcsUserData* record, int first, int end);
    void WriteConstants(StratocumulusCloudLayerTcsUserData* record, void* program,
                        StratocumulusShaderConstantLocations* locations, const FrameContext* context, Camera* camera2,
                        bool allowFade, ThreadCameraStreamData* stream);

    double voxelDimension = 0.0;
    double lightSamplingDistance = 0.0;
    double multipleScatteringTerm = 0.0;
    double dropletSize = 0.0;
    double skylightTerm = 0.0;
    double dropletDensity = 0.0;
    double albedo = 0.0;
    double jitter = 0.0;
    double inscatteringTerm = 0.75;
    double extinctionProbability = 0.0;
    double transitionProbability = 0.0;
    double vaporProbability = 0.0;
    std::int32_t initialEvolutionSteps = 0;
    // Wind displacement of a wrapping deck, and of the shader's noise (world axes).
    Vector3 originShift;
    Vector3 noiseOffset;
    double maxSize = 0.0;
    double fadeFalloff = 0.0;
    double lightExponent = 1.0;
    std::int32_t gridX = 0;
    std::int32_t gridZ = 0;
    std::int32_t gridY = 0;
    WkVector<std::uint8_t> coverage;
    std::int32_t coverageCells = 0;
    std::int32_t coveredCells = 0;
    std::int32_t coverageColumns = 0;
    std::int32_t coverageRows = 0;
    StratocumulusAutomaton automaton;
    // The growth between its steps; null when none is under way.
    Growth* growth = nullptr;
    double fullRelightThreshold;
    double relightThreshold;
    bool updateCloudsWithWind = false;
};

} // namespace Welkara
