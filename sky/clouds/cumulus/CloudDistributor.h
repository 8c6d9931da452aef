#pragma once
// Where a deck's clouds go inside its box, in the deck's local frame (x east,
// y up, z south). The deck picks the model from "<type>-distribution-model":
// "random" (candidates drawn anywhere in the box, retried while they overlap
// earlier clouds) or "random-no-overlap" (grid cells that no earlier cloud
// covers). A placed cloud gets its world position (turned with the stream
// camera's basis) and its offset from the deck's centre and base.
#include "PlacedSpheres.h"

#include <Welkara/MemObject.h>
#include <Welkara/Vector3.h>
#include <Welkara/WelkaraAllocator.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Welkara {

class Cloud;
class RandomNumberGenerator;
class ThreadCameraStreamData;

class CloudDistributor : public MemObject {
public:
    virtual ~CloudDistributor() = default;
    // The deck's box and the size of a placement cell.
    virtual void Initialize(const Vector3& boxMin, const Vector3& boxMax, double cellSize) = 0;
    // False when the cloud found no place; the caller then deletes it.
    virtual bool PlaceCloud(Cloud* cloud, double spacingScale, RandomNumberGenerator* random,
                            ThreadCameraStreamData* stream) = 0;

protected:
    // Sets the cloud's world position from the local point and its offset
    // from (centre x, box minimum y, centre z).
    void Put(Cloud* cloud, const Vector3& local, double centerX, double minY, double centerZ,
             ThreadCameraStreamData* stream) const;
};

// Grid cells by size level: a cloud of level g (its larger side over the cell
// size) takes a random free cell of its level, and the cells that a cloud
// there would overlap leave every level's list.
class CloudDistributorRandom : public CloudDistributor {
public:
    using Cell = std::pair<std::int32_t, std::int32_t>;

    // Each initialisation starts from fresh lists: the cells of an earlier
    // box must not place clouds in this one.
    void Initialize(const Vector3& boxMin, const Vector3& boxMax, double cellSize) override;
    // The spacing scale is not used.
    bool PlaceCloud(Cloud* cloud, double spacingScale, RandomNumberGenerator* random,
                    ThreadCameraStreamData* stream) override;
    // Drops the cells that a cloud of the level at (i, j) overlaps, in every level.
    void RemoveOverlapping(int i, int j, int level);

    const std::vector<Cell>* GetCandidates(int level) const;
    int GetLevelCount() const { return levelCount; }

private:
    double centerX = 0.0;
    double centerZ = 0.0;
    std::unordered_map<std::int32_t, std::vector<Cell>> candidates;
    Vector3 boxMin;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t levelCount = 0;
    double boxHeight = 0.0;
    double cellSize = 0.0;
};

// Random points in the box; a candidate whose sphere (half the larger side
// times the spacing scale) meets an earlier cloud's is retried up to
// "max-cloud-position-retries" times, then taken anyway unless
// "cloud-never-allow-intersection" is on. A candidate is tested against the
// spheres placed near it (PlacedSpheres), with the answer a test of every
// one would give.
class CloudDistributorRandomFast : public CloudDistributor {
public:
    using Sphere = PlacedSpheres::Sphere;

    void Initialize(const Vector3& boxMin, const Vector3& boxMax, double cellSize) override;
    // With fewer than one retry allowed no candidate is drawn and the cloud
    // is not placed.
    bool PlaceCloud(Cloud* cloud, double spacingScale, RandomNumberGenerator* random,
                    ThreadCameraStreamData* stream) override;
    const std::vector<Sphere>& GetPlaced() const { return placed.All(); }

private:
    double centerX = 0.0;
    double centerZ = 0.0;
    Vector3 boxMin;
    Vector3 boxMax;
    PlacedSpheres placed;
};

// A new distributor of the type's model, or null for an absent or unknown one.
CloudDistributor* CreateCloudDistributor(const char* typeName);

} // namespace Welkara
