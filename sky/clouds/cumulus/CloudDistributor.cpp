/*
 * Looks for a spot for a cloud inside the deck's local box and writes it to the cloud.
 * CreateCloudDistributor picks a model from the configuration; Initialize must then set the box
 * before PlaceCloud, which reads the cloud's size, chooses a local point and hands it to Put. Both
 * models remember earlier placements, one by striking grid cells from its candidate lists, the
 * other by collecting spheres, so the order in which clouds are placed affects the result.
 */
#include "CloudDistributor.h"

#include "clouds/LocalFrame.h"
#include "core/BoundedSetting.h"

#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/Extension/Cloud.h>
#include <Welkara/Extension/Configuration.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Welkara {

void CloudDistributor::Put(Cloud* cloud, const Vector3& local, double centerX, double minY, double centerZ,
                           ThreadCameraStreamData* stream) const
{
    CloudLayer* deck = cloud->GetLayer();
    // A cloud outside a layer has no placing basis to ask for, so the stream camera's basis turns
    // it instead.
    const Matrix3& basis = deck ? deck->GetPlacingBasis(stream) : stream->GetCamera()->GetBasis3x3();
    cloud->SetWorldPosition(ToWorld(local, basis));
    cloud->layerOffset = Vector3(local.x - centerX, local.y - minY, local.z - centerZ);
}

void CloudDistributorRandom::Initialize(const Vector3& min, const Vector3& max, double cell)
{
    centerX = (min.x + max.x) * 0.5;
    centerZ = (min.z + max.z) * 0.5;
    boxMin = min;
    cellSize = cell;
    candidates.clear();
    columns = cell > 0.0 ? static_cast<std::int32_t>((max.x - min.x) / cell) : 0;
    rows = cell > 0.0 ? static_cast<std::int32_t>((max.z - min.z) / cell) : 0;
    boxHeight = max.y - min.y;
    levelCount = std::min(columns, rows);
    if (levelCount < 2) return;
    // Level 0 gets no list, so a cloud smaller than one cell is refused. Half the level is kept
    // clear at each border of the even part of the grid: with 9 columns, level 3 has h = 1 and i
    // runs from 1 to 6.
    for (int g = 1; g < levelCount; ++g) {
        const int h = g / 2;
        std::vector<Cell>& list = candidates[g];
        for (int i = h; i < 2 * (columns / 2) - h; ++i)
            for (int j = h; j < 2 * (rows / 2) - h; ++j) list.emplace_back(i, j);
    }
}

const std::vector<CloudDistributorRandom::Cell>* CloudDistributorRandom::GetCandidates(int level) const
{
    const auto found = candidates.find(level);
    return found == candidates.end() ? nullptr : &found->second;
}

bool CloudDistributorRandom::PlaceCloud(Cloud* cloud, double, RandomNumberGenerator* random,
                                        ThreadCameraStreamData* stream)
{
    double width = 0.0, depth = 0.0, height = 0.0;
    cloud->GetSize(&width, &depth, &height);
    // Written as a negation so that NaN is refused along with 0, before the division below.
    if (!(cellSize > 0.0)) return false;
    const double level = std::max(width, depth) / cellSize;
    // A level beyond every list finds no cell (and must not become a key).
    if (!(level < static_cast<double>(levelCount))) return false;
    std::vector<Cell>& list = candidates[static_cast<std::int32_t>(level)];
    if (list.empty()) return false;
    const int pick = random->UniformRandomIntRange(0, static_cast<unsigned>(list.size() - 1));
    // Copied, not referenced: RemoveOverlapping erases from this same list.
    const Cell cell = list[static_cast<std::size_t>(pick)];
    RemoveOverlapping(cell.first, cell.second, static_cast<int>(level));

    const double r = random->UniformRandomDouble();
    // The height is drawn over what the cloud leaves free: in a box 1000 high a cloud 300 high
    // with r = 0.5 goes 350 above the minimum. One taller than the box goes at the minimum.
    const Vector3 local(cell.first * cellSize + boxMin.x, r * std::max(0.0, boxHeight - height) + boxMin.y,
                        cell.second * cellSize + boxMin.z);
    Put(cloud, local, centerX, boxMin.y, centerZ, stream);
    return true;
}

// Treats both clouds as circles with radii of half their level, in cells. For a cloud of level 4
// at (5, 5) and the list of level 3, e = 1 + 2 = 3: cell (7, 7) goes, as 4 + 4 < 9, while (8, 5)
// stays, since circles that just touch do not overlap.
void CloudDistributorRandom::RemoveOverlapping(int i, int j, int level)
{
    if (levelCount <= 1) return;
    const int b = level / 2;
    for (int d = 1; d < levelCount; ++d) {
        const auto found = candidates.find(d);
        if (found == candidates.end()) continue;
        const double e = static_cast<double>(d / 2 + b);
        std::vector<Cell>& list = found->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Cell& c) {
                                      const double di = i - c.first, dj = j - c.second;
                                      return std::abs(di) < e && std::abs(dj) < e && di * di + dj * dj < e * e;
                                  }),
                   list.end());
    }
}

void CloudDistributorRandomFast::Initialize(const Vector3& min, const Vector3& max, double)
{
    boxMin = min;
    boxMax = max;
    centerX = (min.x + max.x) * 0.5;
    centerZ = (min.z + max.z) * 0.5;
    placed.Reset(min.x, min.z, max.x, max.z);
}

bool CloudDistributorRandomFast::PlaceCloud(Cloud* cloud, double spacingScale, RandomNumberGenerator* random,
                                            ThreadCameraStreamData* stream)
{
    double width = 0.0, depth = 0.0, height = 0.0;
    cloud->GetSize(&width, &depth, &height);
    // Each try tests the clouds placed before: at 2147483647 a deck never
    // ended seeding.
    const int tries = BoundedConfigInt("max-cloud-position-retries", 20, 0, 1000);
    bool strict = false;
    Configuration::GetBool("cloud-never-allow-intersection", strict);
    if (tries < 1) return false;
    const double radius = std::max(width, depth) * 0.5 * spacingScale;

    // Inset by half the footprint so that the cloud's sides stay in the box. If the cloud is wider
    // than the box the ends swap: width 160 in a box from 0 to 100 gives x between 80 and 20.
    const double x0 = boxMin.x + width * 0.5, x1 = boxMax.x - width * 0.5;
    const double z0 = boxMin.z + depth * 0.5, z1 = boxMax.z - depth * 0.5;
    double x = 0.0, y = 0.0, z = 0.0;
    bool free = false;
    for (int failures = 0; failures < tries && !free;) {
        const double r1 = random->UniformRandomDouble();
        const double r2 = random->UniformRandomDouble();
        const double r3 = random->UniformRandomDouble();
        x = x0 + r1 * (x1 - x0);
        y = boxMin.y + r2 * (boxMax.y - boxMin.y);
        z = z0 + r3 * (z1 - z0);
        free = !placed.Meets(x, y, z, radius);
        if (!free) ++failures;
    }
    // Without the strict setting the last candidate drawn is kept despite its overlap. Its sphere
    // is added too, so later clouds are tested against it.
    if (!free && strict) return false;
    placed.Add({x, y, z, radius});
    Put(cloud, Vector3(x, y, z), centerX, boxMin.y, centerZ, stream);
    cloud->needsReposition = true;
    return true;
}

// The caller owns the result and must call Initialize on it first; until then the grid model has a
// cell size of 0 and refuses every cloud.
CloudDistributor* CreateCloudDistributor(const char* typeName)
{
    const std::string key = std::string(typeName ? typeName : "") + "-distribution-model";
    const char* model = nullptr;
    if (!Configuration::GetString(key.c_str(), model) || !model) return nullptr;
    if (std::strcmp(model, "random") == 0) return new CloudDistributorRandomFast();
    if (std::strcmp(model, "random-no-overlap") == 0) return new CloudDistributorRandom();
    return nullptr;
}

} // namespace Welkara
