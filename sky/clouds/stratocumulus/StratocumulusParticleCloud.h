#pragma once
// One block of a particle stratocumulus deck: a square of voxels whose puffs
// are lit, sorted far to near and compiled into quad batches together, with
// the box the block is culled by. The deck places it, in the deck's frame,
// at its placement point (the deck's centre) plus its cell offset, half the
// deck's thickness up and down by the earth's curvature.
#include <Welkara/Extension/CloudPass.h>
#include <Welkara/Color.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

namespace Welkara {

class BillboardMatrixSource;
class Camera;
struct FrameContext;
class QuadBatches;
class StratocumulusParticleCloudLayer;
class StratocumulusParticleCloudQuadCompilationOperation;
class StratocumulusPuff;
class ThreadCameraStreamData;

class StratocumulusParticleCloud {
public:
    // Under the deck a puff takes this share of the colour its lighting
    // gives it: the slate grey an overcast shows from below, well under the
    // sky beside it (0.53 of white at noon under a closed deck 3 km thick),
    // where the lighting alone, which holds a puff at 0.9 of white, draws it
    // nearly as bright as that sky.
    static constexpr float kUndersideShade = 0.8f;

    StratocumulusParticleCloud(StratocumulusParticleCloudLayer* deck, const Vector3& cellOffset, double size,
                               double thickness, double voxelSize, ThreadCameraStreamData* stream);
    StratocumulusParticleCloud(const StratocumulusParticleCloud&) = delete;
    StratocumulusParticleCloud& operator=(const StratocumulusParticleCloud&) = delete;
    // Deletes the puffs, the batches and the compilation operation.
    ~StratocumulusParticleCloud();

    // Works out the centre and the corners of the block's box with the basis
    // (nothing when neither they nor the basis changed).
    void Place(const Matrix3& basis);
    // Place with the last basis, once placed.
    void Replace();
    // Culled when all corners lie outside one plane of the camera's frustum
    // (the far plane left out when the atmosphere asks).
    bool UpdateCull(Camera* camera);
    // The batches are rebuilt at the next draw.
    void MarkForRecompile();
    // Draws the puffs from the batches, sorting and compiling them first
    // when needed; nothing for a culled block or a fade under 0.01. The
    // puffs are lit by the light under the deck (light.direct) and the
    // sky's (light.ambient), and the faces seen from above also by the
    // light on its top, when there is one.
    bool Draw(double fade, const Matrix3& basis, const CloudLight& light, const Color* topLight,
              const FrameContext* context, Camera* camera, Camera* placedCamera, BillboardMatrixSource* matrixSource,
              ThreadCameraStreamData* stream);
    // The share of the light on the deck's top that the face of a puff an
    // eye sees takes (the rest is the light under the deck). Heights are
    // along the deck's up from the block's centre, around which the puffs'
    // centres spread; reach is the puff's vertical half size. Only a face
    // seen from above takes any, all it can once the eye is a reach over the
    // puff's centre: what comes down through the deck to the face's height,
    // all of it at the highest puffs' tops and none at the lowest puffs'
    // bottoms.
    static double TopLightShare(double eyeHeight, double puffHeight, double reach, double spread);

    const Vector3& GetPlacementPoint() const { return placementPoint; }
    void SetPlacementPoint(const Vector3& point) { placementPoint = point; }
    const Vector3& GetCellOffset() const { return cellOffset; }
    void SetCellOffset(const Vector3& offset) { cellOffset = offset; }
    bool GetNeedsPlacement() const { return needsPlacement; }
    void SetNeedsPlacement(bool needs) { needsPlacement = needs; }
    double GetVerticalDrop() const { return verticalDrop; }
    void SetVerticalDrop(double drop) { verticalDrop = drop; }
    double GetSize() const { return size; }
    const Vector3& GetCenter() const { return center; }
    const Vector3* GetCorners() const { return corners; }
    bool IsCulled() const { return culled; }
    bool IsPlaced() const { return placed; }
    WkVector<StratocumulusPuff*>& GetPuffs() { return puffs; }
    QuadBatches* GetBatches() const { return batches; }
    // Takes ownership, deleting the old batches.
    void SetBatches(QuadBatches* newBatches);
    void* GetTexture() const { return texture; }
    const Vector3& GetLastSortPosition() const { return lastSortPosition; }

    // The view-direction re-sorts shared by every particle deck: the cosine
    // below which a block is re-sorted, how many may be re-sorted in one deck
    // draw, and how many were.
    static double resortThreshold;
    static int resortBudget;
    static int resortCount;

private:
    Vector3 cellOffset;
    Vector3 placementPoint;
    double size;
    double thickness;
    double voxelSize;
    Vector3 corners[8];
    WkVector<StratocumulusPuff*> puffs;
    QuadBatches* batches = nullptr;
    StratocumulusParticleCloudLayer* deck;
    Vector3 lastLocalCenter;
    Vector3 center;
    bool culled = false;
    Vector3 lastSortPosition;
    bool needsPlacement = true;
    double verticalDrop = 0.0;
    Matrix3 lastBasis;
    bool placed = false;
    double colorRandomness;
    float ambientScattering;
    double baseHeightVariation;
    StratocumulusParticleCloudQuadCompilationOperation* compilation = nullptr;
    ThreadCameraStreamData* stream;
    void* texture = nullptr;
};

} // namespace Welkara
