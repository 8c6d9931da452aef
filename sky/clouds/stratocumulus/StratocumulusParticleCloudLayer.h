#pragma once
// The particle stratocumulus deck: a deck of textured puffs. Seeding reads
// the coverage image "stratus.tga" over the deck, cuts the deck into square
// blocks of voxels and gives every voxel whose image value lies under the
// deck's density threshold one puff of random height and size; each block is
// lit, sorted and compiled into quad batches like a cumulus cloud. The blocks
// live in the deck's per-stream record, and the deck itself is the
// renderable the renderer queues.
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Color.h>
#include <Welkara/Extension/Renderable.h>
#include <Welkara/Extension/TcsUserData.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>

namespace Welkara {

class Matrix4;
class StratocumulusParticleCloud;
class TGALoader;

// The deck's record in one camera stream, in the stream's user-data map.
class StratocumulusParticleCloudLayerTcsUserData : public TcsUserData {
public:
    // Deletes the blocks.
    ~StratocumulusParticleCloudLayerTcsUserData() override;

    // The blocks are relit at the next draw.
    bool relight = false;
    // The light under the deck, and the light on its top, which the faces
    // of the puffs seen from above take (none while the deck's own colour
    // is in force).
    Color lightColor{0.0f, 0.0f, 0.0f, 1.0f};
    Color topLightColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool topLit = false;
    Vector3 lastLightDirection;
    // Owned.
    WkVector<StratocumulusParticleCloud*> clouds;
};

class StratocumulusParticleCloudLayer : public CloudDeck, public Renderable {
public:
    // Each voxel may take a puff of some hundred bytes: a deck of a thousand
    // voxels a side (a hundred times the demo's) is the most that is seeded.
    static constexpr long long kMaxVoxels = 1000LL * 1000;

    // Reads the "stratocumulus-particle-*" settings.
    explicit StratocumulusParticleCloudLayer(const FrameContext* context);

    // Deletes the stream's blocks and takes the deck out of the stream
    // renderer's queue.
    void DeleteClouds(ThreadCameraStreamData* stream) override;
    // Both move every block of the stream with the deck.
    bool SetBaseAltitude(double altitude, bool captureFrame, ThreadCameraStreamData* stream) override;
    bool SetLayerPosition(double east, double south, ThreadCameraStreamData* stream) override;
    bool HasPrecipitationAtCamera(Camera* camera, ThreadCameraStreamData* stream) override;
    // Anywhere in the deck's box (its top included) while it is enabled.
    bool IsInsideCloud(double x, double y, double z, ThreadCameraStreamData* stream) override;
    // Cuts the deck into blocks of puffs from the coverage image. False when
    // the stream's renderer is not initialised, the deck holds more than
    // kMaxVoxels voxels (the old blocks stay then) or the image cannot be
    // read (the old blocks are gone then).
    bool SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream) override;
    void UpdateCullSet(Camera* camera, Camera* frustumCamera, ThreadCameraStreamData* stream) override;
    void Update(bool geocentric, const FrameContext* context, unsigned nowMs, Camera* camera,
                ThreadCameraStreamData* stream) override;
    void ApplyWindDisplacement(double dx, double dy, double dz, ThreadCameraStreamData* stream) override;
    void WrapClouds(bool geocentric, Camera* camera, CloudLayerTcsUserData* data) override;
    // The drawing pass takes the light and queues the deck.
    bool DrawPass(const CloudPass& pass) override;
    using CloudDeck::Draw;

    // The renderable.
    Vector3* GetWorldPosition(Vector3* out, ThreadCameraStreamData* stream) override;
    Vector3* GetSortPosition(Vector3* out, Camera* camera, ThreadCameraStreamData* stream) override;
    // Draws the stream's blocks far to near.
    void Draw(const FrameContext* context, Camera* camera, Camera* camera2, BillboardMatrixSource* matrixSource,
              ViewPositionSource* viewSource, bool allowFade, ThreadCameraStreamData* stream) override;
    // With "stratocumulus-force-planar-sort" or a deck wrapping around the
    // camera: 0 for an eye inside the deck's height, else where the ray
    // toward the other renderable meets the nearer of the base and top planes.
    double GetDistance(const Vector3* cameraPosition, const Vector3* sortPosition, const Matrix4* modelview,
                       bool rightHanded, bool byScreenDepth, Camera* camera, ThreadCameraStreamData* stream) override;

    // The stream's record, made on first use; null for a null stream.
    StratocumulusParticleCloudLayerTcsUserData* GetStreamRecord(ThreadCameraStreamData* stream);
    StratocumulusParticleCloudLayerTcsUserData* FindStreamRecord(ThreadCameraStreamData* stream) const;
    // One block of puffs with its corner voxel at (bx, bz), q voxels square.
    void CreateBlock(int bx, int bz, int q, const TGALoader& image, const FrameContext* context,
                     ThreadCameraStreamData* stream);
    // How much a block near the edge of a wrapping deck fades out, seen from
    // a point of the deck's frame.
    double GetCloudEdgeFade(StratocumulusParticleCloud* cloud, const Vector3& viewPoint, bool allowFade,
                            CloudLayerTcsUserData* data);
    // How much a block fades near the camera: 1 from the block's size times
    // the fade length on (and without a fade length), falling with the
    // squared distance closer in, never under the minimum.
    static double GetDistanceFade(double squaredDistance, double blockSize, double fadeLength, double minimum);
    // The sort distance to the plane at the height h of the stream camera's frame.
    static double PlaneDistance(const Vector3& eye, const Vector3& point, double planeHeight,
                                const Matrix4& modelview, bool rightHanded, bool byScreenDepth,
                                ThreadCameraStreamData* stream);

    void GetGridSize(int* x, int* z) const
    {
        *x = gridX;
        *z = gridZ;
    }
    float GetVoxelSize() const { return voxelSize; }
    double GetBaseHeightVariation() const { return baseHeightVariation; }

protected:
    bool SetupDrawState(int, const Vector3*, const Color*, ThreadCameraStreamData*) override { return true; }
    bool FinishDrawState(int) override { return true; }
    // The record holds the common part only.
    bool SerializeClouds(std::ostream&, ThreadCameraStreamData*) override { return true; }
    // The deck is seeded again from the image with the restored settings.
    bool UnserializeClouds(const FrameContext* context, std::istream& in, ThreadCameraStreamData* stream) override;
    void ApplyGeocentricAdjustment(bool geocentric, Camera* camera, CloudLayerTcsUserData* data) override;
    void ApplyEarthCurvature(bool geocentric, const FrameContext* context, Camera* camera,
                             CloudLayerTcsUserData* data) override;
    void UpdateCloudVisibility(Camera* camera, const FrameContext* context, CloudLayerTcsUserData* data) override;

private:
    // The light under the deck and on its top, from the sun's or the moon's
    // and the sky's.
    void TakeLight(const Color& light, const FrameContext* context, ThreadCameraStreamData* stream,
                   StratocumulusParticleCloudLayerTcsUserData* record);
    // Every block of the stream placed anew at the deck's position.
    void ReanchorClouds(ThreadCameraStreamData* stream);
    // Within the deck's box (top included); always horizontally for a deck
    // wrapping around the camera.

    float voxelSize;
    std::int32_t gridX = 0;
    std::int32_t gridZ = 0;
    float puffGradient;
    double thicknessVariance;
    double relightThreshold;
    float ambientBlend;
    float diffuseScale;
    double baseHeightVariation;
    float voxelFlattening;
};

} // namespace Welkara
