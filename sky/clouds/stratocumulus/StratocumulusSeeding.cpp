// Growing a volumetric stratocumulus deck: cloud ellipsoids placed to a
// coverage target seed the chances of a stochastic cellular automaton
// (Dobashi et al.) on a voxel grid filling the deck's box; the grown grid,
// cut down to its clouds, becomes the stream's volume. All but the texture,
// box and programs is done on the CPU from what the growth took of the
// stream, so that it may run off the drawing thread.
#include "StratocumulusCloudLayer.h"

#include "StratocumulusCloud.h"
#include "StratocumulusCloudLayerTcsUserData.h"
#include "StratocumulusShaders.h"
#include "clouds/CloudGrowthFrame.h"
#include "clouds/FixedFigure.h"
#include "clouds/LocalFrame.h"
#include "clouds/cumulus/CloudGenerator.h"
#include "core/ConfigValue.h"

#include <Welkara/Extension/CloudLayerTcsUserData.h>
#include <Welkara/Extension/IndexBuffer.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/Extension/ViewPositionSource.h>
#include <Welkara/RandomNumberGenerator.h>
#include <Welkara/ThreadCameraStreamData.h>
#include <Welkara/UnitScale.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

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

// What a growth takes of the stream and makes before its finish.
struct StratocumulusCloudLayer::Growth {
    ~Growth()
    {
        delete generator;
        for (StratocumulusCloud* cloud : clouds) delete cloud;
    }

    CloudGenerator* generator = nullptr;
    double target = 0.0;
    double precision = 0.05;
    double thicknessMultiplier = 1.0;
    int extraRuns = 1;
    // The clouds placed, and their ellipsoids in grid cells.
    struct Ellipsoid {
        int cx, cz, hx, hz, ny;
    };
    WkVector<StratocumulusCloud*> clouds;
    WkVector<Ellipsoid> ellipsoids;
    WkVector<std::uint8_t> volume;
    WkVector<std::uint8_t> modulation;
};

StratocumulusCloudLayer::~StratocumulusCloudLayer()
{
    delete growth;
}

bool StratocumulusCloudLayer::SeedClouds(const FrameContext* context, ThreadCameraStreamData* stream)
{
    return SeedInSteps(context, stream);
}

bool StratocumulusCloudLayer::PrepareGrowth(const FrameContext*, ThreadCameraStreamData* s)
{
    delete growth;
    growth = nullptr;
    seedingShortfall.clear();
    CloudLayerTcsUserData* data = GetStreamData(s);
    if (!data || voxelDimension <= 0.0) return false;
    const double cellsX = baseLength / voxelDimension, cellsZ = baseWidth / voxelDimension;
    const double cellsY = thickness / voxelDimension + 1.0;
    const double most = static_cast<double>(kMaxVoxels);
    const bool fits = cellsX >= 0.0 && cellsZ >= 0.0 && cellsY >= 0.0 && cellsX <= most && cellsZ <= most &&
                      cellsY <= most && std::floor(cellsX) * std::floor(cellsZ) * std::floor(cellsY) <= most;
    if (!fits) return false;
    // Along the ground the grid is the volume's; its height is known once
    // the grid is trimmed to its clouds, at the finish.
    if (!FitsRenderer(s, static_cast<int>(cellsX), static_cast<int>(cellsZ), 0, &seedingShortfall)) return false;
    gridX = static_cast<int>(cellsX);
    gridZ = static_cast<int>(cellsZ);
    gridY = static_cast<int>(cellsY);

    growth = new Growth();
    growth->generator = CreateCloudGenerator("stratocumulus");
    growth->target = density * ConfigDouble("stratocumulus-density", 1.0);
    Configuration::GetInt("stratocumulus-max-extra-generation-runs", growth->extraRuns);
    growth->precision = ConfigDouble("stratocumulus-density-precision", 0.05);
    growth->thicknessMultiplier = ConfigDouble("stratocumulus-thickness-multiplier", 1.0);
    return true;
}

void StratocumulusCloudLayer::GrowClouds()
{
    if (!growth) return;
    if (CloudGenerator* generator = growth->generator) {
        generator->SetLayerArea(baseWidth * baseLength);
        generator->SetCoverageTarget(growth->target);
        ResetCoverage();
        PlaceClouds(false);
        // Runs of few large clouds can fall short of the target: fill up.
        for (int run = 0; run < growth->extraRuns && GetCoverage() < (1.0 - growth->precision) * growth->target; ++run)
            PlaceClouds(true);
        FreeCoverage();
    }

    // Only the layers the ellipsoids reach can ever hold cloud.
    int stampedTop = 0;
    for (const Growth::Ellipsoid& e : growth->ellipsoids) stampedTop = std::max(stampedTop, e.ny);
    AllocateGrid(gridX, gridZ, gridY, stampedTop);
    for (const Growth::Ellipsoid& e : growth->ellipsoids) automaton.Stamp(e.cx, e.cz, e.hx, e.hz, e.ny);
    WkVector<Growth::Ellipsoid>().swap(growth->ellipsoids);
    for (int step = 0; step < initialEvolutionSteps; ++step) EvolveStep();
    TrimGrid();
    SetThickness(thickness * growth->thicknessMultiplier);
    BuildVolume(&growth->volume, &growth->modulation);
    automaton.Free();
}

bool StratocumulusCloudLayer::FinishClouds(const FrameContext* context, ThreadCameraStreamData* s)
{
    if (!growth) return false;
    s->SetForceImmediate(true);
    DeleteClouds(s);
    // The grid and thickness are the growth's now: without its volume the
    // stream keeps none of the deck's.
    if (!FitsRenderer(s, gridX, gridZ, gridY, &seedingShortfall)) {
        if (StratocumulusCloudLayerTcsUserData* record = FindStreamRecord(s)) {
            record->ReleaseVolumeTexture();
            WkVector<std::uint8_t>().swap(record->volume);
            WkVector<std::uint8_t>().swap(record->lightModulation);
        }
        delete growth;
        growth = nullptr;
        s->SetForceImmediate(false);
        return false;
    }
    for (StratocumulusCloud* cloud : growth->clouds) AddCloud(cloud, s);
    growth->clouds.clear();
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (record) {
        record->volume.swap(growth->volume);
        record->lightModulation.swap(growth->modulation);
        LoadVolume(record);
    }
    delete growth;
    growth = nullptr;

    Camera camera(*s->GetCamera());
    ViewPositionSource origin{Vector3()};
    UpdateBox(context, &camera, &camera, &origin, s);
    if (record && record->boxIndices && record->boxIndices->Lock()) {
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

void StratocumulusCloudLayer::PlaceClouds(bool untilCovered)
{
    CloudGenerator* generator = growth->generator;
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    generator->Reset();
    double sizeX = 0.0, sizeZ = 0.0, height = 0.0;
    while (!(untilCovered && GetCoverage() >= growth->target) &&
           generator->GetNextCloud(&sizeX, &sizeZ, &height, random))
        StampCloud(sizeX, sizeZ, height);
}

bool StratocumulusCloudLayer::AllocateGrid(int sizeX, int sizeZ, int sizeY, int stampedTop)
{
    if (!automaton.Allocate(sizeX, sizeZ, sizeY, stampedTop, kMaxVoxels)) return false;
    gridX = sizeX;
    gridZ = sizeZ;
    gridY = sizeY;
    return true;
}

void StratocumulusCloudLayer::StampCloud(double sizeX, double sizeZ, double height)
{
    const double v = voxelDimension;
    if (!growth || !GetGrowthFrame() || sizeX <= v || sizeZ <= v || height <= v) return;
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

    const CloudGrowthFrame* frame = GetGrowthFrame();
    const Vector3 deckPoint(frame->centerX, frame->altitude, frame->centerZ);
    const Vector3 offset(cx * v - baseLength * 0.5, v, cz * v - baseWidth * 0.5);
    if (auto* cloud = new StratocumulusCloud(this, random->UniformRandomDouble())) {
        cloud->SetWorldPosition(ToWorld(deckPoint + offset, frame->basis));
        cloud->layerOffset = offset;
        cloud->SetSize(sizeX, sizeZ, height);
        growth->clouds.push_back(cloud);
        MarkCoverage(cx, cz, hx, hz);
    }
    growth->ellipsoids.push_back({cx, cz, hx, hz, ny});
}

void StratocumulusCloudLayer::ResetCoverage()
{
    coverageColumns = static_cast<int>(baseLength / voxelDimension);
    coverageRows = static_cast<int>(baseWidth / voxelDimension);
    coverageCells = coverageColumns * coverageRows;
    coveredCells = 0;
    coverage.assign(static_cast<std::size_t>(std::max(0, coverageCells)), 0);
}

void StratocumulusCloudLayer::MarkCoverage(int cx, int cz, int hx, int hz)
{
    if (coverage.empty()) return;
    // Columns and rows are checked apart, so that a footprint over an edge
    // marks nothing on the next row.
    for (int i = std::max(0, cx - hx); i < std::min(coverageColumns, cx + hx); ++i)
        for (int j = std::max(0, cz - hz); j < std::min(coverageRows, cz + hz); ++j) {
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

void StratocumulusCloudLayer::EvolveStep()
{
    StratocumulusAutomaton::Probabilities chances;
    chances.vapor = vaporProbability;
    chances.transition = transitionProbability;
    chances.extinction = extinctionProbability;
    automaton.Step(chances, deckRandom);
}

void StratocumulusCloudLayer::TrimGrid()
{
    const int top = automaton.TopCloudLayer();
    if (top >= gridY - 2) return;
    gridY = top + 2;
    SetThickness(gridY * voxelDimension);
}

void StratocumulusCloudLayer::BuildVolume(WkVector<std::uint8_t>* volume, WkVector<std::uint8_t>* modulation)
{
    const std::size_t count = static_cast<std::size_t>(gridX) * gridZ * gridY;
    volume->assign(count * 2, 0);
    modulation->resize(count);
    RandomNumberGenerator* random = GetRandomNumberGenerator();
    std::size_t i = 0;
    for (int y = 0; y < gridY; ++y)
        for (int z = 0; z < gridZ; ++z)
            for (int x = 0; x < gridX; ++x, ++i) {
                (*volume)[2 * i] = (automaton.GetStates(x, z, y) & StratocumulusAutomaton::kCloud) ? 255 : 0;
                (*modulation)[i] = StratocumulusCloudLayerTcsUserData::ModulationOf(random->UniformRandomFloat());
            }
}

bool StratocumulusCloudLayer::BuildVolumeTexture(ThreadCameraStreamData* s)
{
    StratocumulusCloudLayerTcsUserData* record = GetStreamRecord(s);
    if (!record) return false;
    BuildVolume(&record->volume, &record->lightModulation);
    return LoadVolume(record);
}

bool StratocumulusCloudLayer::FitsRenderer(ThreadCameraStreamData* s, int sizeX, int sizeZ, int sizeY,
                                           std::string* why)
{
    const int largest = s->GetRenderer()->GetMax3DTextureSize();
    const int longest = std::max({sizeX, sizeZ, sizeY});
    if (largest <= 0 || longest <= largest) return true;
    if (!why) return false;
    // The counts fall as the voxels grow: this size keeps the longest side
    // within the renderer's.
    const double fitting = std::ceil(voxelDimension * (longest + 1) / largest / UnitScale);
    std::string volume = std::to_string(sizeX) + " x " + std::to_string(sizeZ);
    volume += sizeY > 0 ? " x " + std::to_string(sizeY) + " voxels" : " voxels across";
    *why = "The stratocumulus deck of " + FixedFigure(baseLength / UnitScale / 1000.0, 1) + " x " +
           FixedFigure(baseWidth / UnitScale / 1000.0, 1) + " km at voxels of " +
           FixedFigure(voxelDimension / UnitScale, 0) + " m would be a volume of " + volume +
           ", longer than the renderer's 3D textures (" + std::to_string(largest) +
           " a side): it is not seeded. Voxels of " + FixedFigure(fitting, 0) +
           " m or more (\"stratocumulus-voxel-dimension\") or a smaller deck would fit it.";
    return false;
}

bool StratocumulusCloudLayer::LoadVolume(StratocumulusCloudLayerTcsUserData* record)
{
    // The light bytes start dark: the next draw lights every slice.
    record->forceRelight = true;
    record->relightCounter = 0;
    return LoadVolumeTextures(record, "Welkara::Stratocumulus Cloud Layer Volume Texture");
}

bool StratocumulusCloudLayer::LoadVolumeTextures(StratocumulusCloudLayerTcsUserData* record, const char* debugName)
{
    const double lightStep = voxelDimension > 0.0 ? lightSamplingDistance / voxelDimension : 0.0;
    return record->LoadVolumeTexture(gridX, gridZ, gridY, wrapAroundCamera, lightStep, debugName);
}

} // namespace Welkara
