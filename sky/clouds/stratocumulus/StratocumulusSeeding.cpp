// Growing a volumetric stratocumulus deck: cloud ellipsoids placed to a
// coverage target seed the chances of a stochastic cellular automaton
// (Dobashi et al.) on a voxel grid filling the deck's box; the grown grid,
// cut down to its clouds, becomes the stream's volume.
#include "StratocumulusCloudLayer.h"

#include "../LocalFrame.h"
#include "../cumulus/CloudGenerator.h"
#include "ConfigValue.h"
#include "StratocumulusCloud.h"
#include "StratocumulusCloudLayerTcsUserData.h"

#include <Welkara/Atmosphere.h>
#include <Welkara/CloudLayerTcsUserData.h>
#include <Welkara/DefaultRandomNumberGenerator.h>
#include <Welkara/IndexBuffer.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/StratocumulusShaders.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/ViewPositionSource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace Welkara {

namespace {

// The six faces of the box as strips of four corners, seen from outside
// (base, top, south, north, west, east), then the same seen from inside.
constexpr unsigned kBoxIndices[StratocumulusCloudLayerTcsUserData::kBoxIndexCount] = {
    0, 4, 3, 7, 2, 6, 1, 5, 3, 2, 0, 1, 4, 5, 7, 6, 0, 1, 4, 5, 7, 6, 3, 2,
    3, 7, 0, 4, 1, 5, 2, 6, 2, 3, 1, 0, 7, 6, 4, 5, 4, 5, 0, 1, 3, 2, 7, 6};

// A random cell in [low, high], the bounds kept within [0, count - 1] so
// that a cloud wider than the grid still lands on it.
int PickCell(RandomNumberGenerator* random, int low, int high, int count)
{
    low = std::max(0, std::min(low, count - 1));
    high = std::max(0, std::min(high, count - 1));
    return random->UniformRandomIntRange(static_cast<unsigned>(low), static_cast<unsigned>(high));
}

} // namespace

bool StratocumulusCloudLayer::SeedClouds(Atmosphere* owner, ThreadCameraStreamData* stream)
{
    if (!owner || !owner->IsRendererInitialized(stream)) return false;
    ThreadCameraStreamData* s = stream ? stream : owner->GetDefaultStream();
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || voxelDimension <= 0.0) return false;
    s->SetForceImmediate(true);
    DeleteClouds(s);
    RestartRandom();

    const Vector3 deckPoint(data->centerX, data->altitude, data->centerZ);
    const double cellsX = baseLength / voxelDimension, cellsZ = baseWidth / voxelDimension;
    const double cellsY = thickness / voxelDimension + 1.0;
    const double most = static_cast<double>(kMaxVoxels);
    const bool fits = cellsX >= 0.0 && cellsZ >= 0.0 && cellsY >= 0.0 && cellsX <= most && cellsZ <= most &&
                      cellsY <= most && std::floor(cellsX) * std::floor(cellsZ) * std::floor(cellsY) <= most;
    if (!fits || !AllocateGrid(static_cast<int>(cellsX), static_cast<int>(cellsZ), static_cast<int>(cellsY))) {
        s->SetForceImmediate(false);
        return false;
    }

    if (CloudGenerator* generator = CreateCloudGenerator("stratocumulus")) {
        const double target = density * ConfigDouble("stratocumulus-density", 1.0);
        generator->SetLayerArea(baseWidth * baseLength);
        generator->SetCoverageTarget(target);
        ResetCoverage();
        PlaceClouds(generator, target, false, deckPoint, owner, s);
        // Runs of few large clouds can fall short of the target: fill up.
        int extraRuns = 1;
        Configuration::GetInt("stratocumulus-max-extra-generation-runs", extraRuns);
        const double precision = ConfigDouble("stratocumulus-density-precision", 0.05);
        for (int run = 0; run < extraRuns && GetCoverage() < (1.0 - precision) * target; ++run)
            PlaceClouds(generator, target, true, deckPoint, owner, s);
        FreeCoverage();
        delete generator;
    }

    RandomNumberGenerator* random = GetRandomNumberGenerator();
    for (int step = 0; step < initialEvolutionSteps; ++step) EvolveStep(random);
    TrimGrid();
    SetThickness(thickness * ConfigDouble("stratocumulus-thickness-multiplier", 1.0));
    BuildVolumeTexture(s);
    FreeGrid();

    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    Camera camera(*s->GetCamera());
    ViewPositionSource origin{Vector3()};
    UpdateBox(owner, &camera, &camera, &origin, s);
    if (record->boxIndices && record->boxIndices->Lock()) {
        std::copy(std::begin(kBoxIndices), std::end(kBoxIndices), record->boxIndices->GetIndices());
        record->boxIndices->Unlock();
    }
    if (StratocumulusShaders* shaders = s->GetStratocumulusShaders()) {
        shaders->GetShader();
        shaders->GetHDRShader();
    }
    s->SetForceImmediate(false);
    return true;
}

void StratocumulusCloudLayer::PlaceClouds(CloudGenerator* generator, double target, bool untilCovered,
                                          const Vector3& deckPoint, Atmosphere* owner, ThreadCameraStreamData* s)
{
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    generator->Reset();
    double sizeX = 0.0, sizeZ = 0.0, height = 0.0;
    while (!(untilCovered && GetCoverage() >= target) && generator->GetNextCloud(&sizeX, &sizeZ, &height, random))
        StampCloud(sizeX, sizeZ, height, deckPoint, owner, s);
}

bool StratocumulusCloudLayer::AllocateGrid(int sizeX, int sizeZ, int sizeY)
{
    FreeGrid();
    if (sizeX < 0 || sizeZ < 0 || sizeY < 0) return false;
    if (static_cast<long long>(sizeX) * sizeZ * sizeY > kMaxVoxels) return false;
    gridX = sizeX;
    gridZ = sizeZ;
    gridY = sizeY;
    cells.assign(static_cast<std::size_t>(sizeX) * sizeZ * sizeY, Cell());
    return true;
}

StratocumulusCloudLayer::Cell* StratocumulusCloudLayer::GetCell(int x, int z, int y)
{
    if (cells.empty() || x < 0 || z < 0 || y < 0 || x >= gridX || z >= gridZ || y >= gridY) return nullptr;
    return &cells[CellIndex(x, z, y)];
}

void StratocumulusCloudLayer::FreeGrid()
{
    WkVector<Cell>().swap(cells);
}

void StratocumulusCloudLayer::StampCloud(double sizeX, double sizeZ, double height, const Vector3& deckPoint,
                                         Atmosphere* owner, ThreadCameraStreamData* s)
{
    const double v = voxelDimension;
    if (sizeX <= v || sizeZ <= v || height <= v) return;
    const int hx = static_cast<int>(sizeX / v) / 2;
    const int hz = static_cast<int>(sizeZ / v) / 2;
    const int ny = static_cast<int>(height / v);
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    int cx = 0, cz = 0;
    if (wrapAroundCamera) {
        cx = random->UniformRandomIntRange(0, static_cast<unsigned>(gridX));
        cz = random->UniformRandomIntRange(0, static_cast<unsigned>(gridZ));
    } else {
        cx = PickCell(random, hx + 1, gridX - hx - 1, gridX);
        cz = PickCell(random, hz + 1, gridZ - hz - 1, gridZ);
    }

    const Vector3 offset(cx * v - baseLength * 0.5, v, cz * v - baseWidth * 0.5);
    auto* cloud = new StratocumulusCloud(this, random->UniformRandomDouble());
    if (cloud) {
        cloud->SetWorldPosition(ToWorld(deckPoint + offset, s->GetCamera()->GetBasis3x3()));
        cloud->layerOffset = offset;
        cloud->SetSize(sizeX, sizeZ, height);
        if (AddCloud(cloud, s)) MarkCoverage(cloud, s);
    }

    for (int x = std::max(0, cx - hx); x < std::min(gridX, cx + hx); ++x)
        for (int z = std::max(0, cz - hz); z < std::min(gridZ, cz + hz); ++z)
            for (int y = 1; y <= std::min(ny, gridY - 1); ++y) {
                const double dz = z - cz, dx = x - cx, dy = y - 1;
                const double c = 1.0 - (dz * dz / (hz * hz) + dx * dx / (hx * hx) + dy * dy / (ny * ny));
                if (c < 0.0 || c > 1.0) continue;
                Cell& cell = cells[CellIndex(x, z, y)];
                cell.humidity = static_cast<float>(c * vaporProbability);
                cell.activation = static_cast<float>(c * transitionProbability);
                cell.extinction = static_cast<float>((1.0 - c) * extinctionProbability);
            }
}

void StratocumulusCloudLayer::ResetCoverage()
{
    coverageColumns = static_cast<int>(baseLength / voxelDimension);
    coverageRows = static_cast<int>(baseWidth / voxelDimension);
    coverageCells = coverageColumns * coverageRows;
    coveredCells = 0;
    coverage.assign(static_cast<std::size_t>(std::max(0, coverageCells)), 0);
}

void StratocumulusCloudLayer::MarkCoverage(StratocumulusCloud* cloud, ThreadCameraStreamData* s)
{
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || coverage.empty()) return;
    const Vector3 p = ToLocal(GetFrameBasis(data), cloud->worldPosition);
    const double fx = (p.x - (data->centerX - baseLength * 0.5)) / voxelDimension;
    const double fz = (p.z - (data->centerZ - baseWidth * 0.5)) / voxelDimension;
    double sizeX = 0.0, sizeZ = 0.0, sizeY = 0.0;
    cloud->GetSize(&sizeX, &sizeZ, &sizeY);
    const int hx = static_cast<int>(sizeX / voxelDimension) / 2;
    const int hz = static_cast<int>(sizeZ / voxelDimension) / 2;
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    // Columns and rows are checked apart, so that a footprint over an edge
    // marks nothing on the next row.
    for (int i = std::max(0, ix - hx); i < std::min(coverageColumns, ix + hx); ++i)
        for (int j = std::max(0, iz - hz); j < std::min(coverageRows, iz + hz); ++j) {
            std::uint8_t& byte = coverage[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * coverageColumns];
            if (byte == 0) ++coveredCells;
            byte = 1;
        }
}

double StratocumulusCloudLayer::GetCoverage() const
{
    return coverageCells > 0 ? static_cast<double>(coveredCells) / coverageCells : 0.0;
}

void StratocumulusCloudLayer::FreeCoverage()
{
    WkVector<std::uint8_t>().swap(coverage);
}

template <typename Generator>
void StratocumulusCloudLayer::EvolveCells(Generator draw)
{
    const std::ptrdiff_t dx = static_cast<std::ptrdiff_t>(gridZ) * gridY, dz = gridY;
    auto active = [this](int x, int z, int y) {
        if (x < 0 || z < 0 || y < 0 || x >= gridX || z >= gridZ || y >= gridY) return false;
        return (cells[CellIndex(x, z, y)].flags & Cell::kActivation) != 0;
    };
    for (int x = 0; x < gridX; ++x)
        for (int z = 0; z < gridZ; ++z) {
            const bool innerColumn = x >= 2 && x < gridX - 2 && z >= 2 && z < gridZ - 2;
            // The bottom layer stays as it is.
            for (int y = 1; y < gridY; ++y) {
                Cell* cell = &cells[CellIndex(x, z, y)];
                bool f;
                if (innerColumn && y >= 2 && y < gridY - 2) {
                    // Every neighbour is in the grid: all are read, without a
                    // branch on each.
                    const unsigned neighbours = cell[dx].flags | cell[dz].flags | cell[1].flags | cell[-dx].flags |
                                                cell[-dz].flags | cell[-1].flags | cell[-2 * dx].flags |
                                                cell[2 * dx].flags | cell[-2 * dz].flags | cell[2 * dz].flags |
                                                cell[-2].flags;
                    f = (neighbours & Cell::kActivation) != 0;
                } else {
                    f = active(x + 1, z, y) || active(x, z + 1, y) || active(x, z, y + 1) || active(x - 1, z, y) ||
                        active(x, z - 1, y) || active(x, z, y - 1) || active(x - 2, z, y) || active(x + 2, z, y) ||
                        active(x, z - 2, y) || active(x, z + 2, y) || active(x, z, y - 2);
                }
                const bool a = (cell->flags & Cell::kActivation) != 0;
                const bool humid = (cell->flags & Cell::kHumidity) != 0;
                const bool cloud = (cell->flags & Cell::kCloud) != 0;
                // Three draws for every cell, whatever the flags.
                const double r1 = draw();
                const double r2 = draw();
                const double r3 = draw();
                // Bitwise, not short-circuit: the outcomes are random, so
                // branches on them would mostly be mispredicted.
                const bool newActivation = (!a & humid & f) | (r1 < cell->activation);
                const bool newHumidity = (humid & !a) | (r2 < cell->humidity);
                const bool newCloud = (cloud | a) & (r3 > cell->extinction);
                cell->flags = static_cast<std::uint8_t>((newCloud ? Cell::kCloud : 0) |
                                                        (newActivation ? Cell::kActivation : 0) |
                                                        (newHumidity ? Cell::kHumidity : 0));
            }
        }
}

void StratocumulusCloudLayer::EvolveStep(RandomNumberGenerator* random)
{
    // A deck of the largest size holds tens of millions of cells, each drawing
    // three times a step: the library's own generator is drawn from without a
    // virtual call (the sequence is the same).
    if (typeid(*random) == typeid(DefaultRandomNumberGenerator)) {
        auto* own = static_cast<DefaultRandomNumberGenerator*>(random);
        EvolveCells([own] { return own->NextDouble(); });
    } else {
        EvolveCells([random] { return random->UniformRandomDouble(); });
    }
}

void StratocumulusCloudLayer::TrimGrid()
{
    int top = 0;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].flags & Cell::kCloud) top = std::max(top, static_cast<int>(i % static_cast<std::size_t>(gridY)));
    if (top >= gridY - 2) return;
    const int height = top + 2;
    WkVector<Cell> kept(static_cast<std::size_t>(gridX) * gridZ * height);
    for (int x = 0; x < gridX; ++x)
        for (int z = 0; z < gridZ; ++z)
            for (int y = 0; y < height; ++y)
                kept[(static_cast<std::size_t>(x) * gridZ + z) * height + y] = cells[CellIndex(x, z, y)];
    cells.swap(kept);
    gridY = height;
    SetThickness(gridY * voxelDimension);
}

bool StratocumulusCloudLayer::BuildVolumeTexture(ThreadCameraStreamData* s)
{
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (!record) return false;
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    const std::size_t count = cells.size();
    record->volume.assign(count * 2, 0);
    record->lightModulation.assign(count, 1.0f);
    std::size_t i = 0;
    for (int y = 0; y < gridY; ++y)
        for (int z = 0; z < gridZ; ++z)
            for (int x = 0; x < gridX; ++x, ++i) {
                record->volume[2 * i] = (cells[CellIndex(x, z, y)].flags & Cell::kCloud) ? 255 : 0;
                if (random) record->lightModulation[i] = 1.0f - 0.1f * random->UniformRandomFloat();
            }
    // The light bytes start dark: the next draw lights every slice.
    record->forceRelight = true;
    record->relightCounter = 0;
    return record->LoadVolumeTexture(gridX, gridZ, gridY, wrapAroundCamera,
                                     "Welkara::Stratocumulus Cloud Layer Volume Texture");
}

} // namespace Welkara
