#include "GridStripTiles.h"

#include "GridFrame.h"
#include "ProjectedGrid.h"
#include "base/SurfaceFog.h"
#include "water/FFTWaterModel.h"
#include "water/OceanLightingModel.h"
#include "water/WaterModel.h"

#include <Marova/BreakingWavesParameters.h>
#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Marova {

namespace {

// Tiles of 8 x 8 cells: the test of the ground costs a few thousand corners a
// frame at the demo's grid, and the flat sea's triangles span some 16 pixels.
constexpr int kTileCells = 8;
// How far (in the grid's columns, two pixels at the demo's grid) the waves
// may rise on screen where a row of fine cells is drawn on every second
// vertex: at two, every second vertex drew the near ripples of the gallery's
// rotor wash up to 39 levels off.
constexpr double kHalfLatticeRiseBelow = 1.5;
// Where the cells are coarser, a row of tiles no wake reaches is drawn on
// every second vertex when the waves, damped with the distance, rise less
// than this many columns (a pixel at the demo's grid): however the vertices
// sample them, the surface moves by less on screen.
constexpr double kDampedRiseBelow = 0.5;

// How far from the camera the sea lies flat, as the grid program places it
// (HUGE_VAL: nowhere to tell); where the vertices sample the environment's
// height map, only where the water is deep (SeaFloorFor). The program's
// vertices then carry nothing but the plane's place, its linear texture
// coordinates and its clip position, which no grid of vertices changes (but
// for the depths and breakers of a height map): no hooks of the host's own,
// and the waves and wakes damped or out of reach. damping: how far from the
// camera the waves are damped out (0: nowhere).
double FlatSeaBeyond(double damping, const GridStripProgram& program)
{
    if (!(damping > 0.0) || !program.ownCodeOnly) return HUGE_VAL;
    return std::max(damping, program.wakesReach);
}

// The cell across the sea below which a row of tiles is drawn on every
// second vertex, or on every second column where only the cells' sides across
// the rows are that short (0: never). Near the camera the rows spread out to
// a texel of the waves' displacement and the columns lie closer still: there
// every second vertex samples it at least every two and a half texels, and
// where the waves rise no more than a few pixels on screen
// (kHalfLatticeRiseBelow) the picture keeps to a level or two, while a
// rasterizer on the host sets up and bins a quarter of the triangles. Not
// where the vertices sample the environment's height map or run the host's
// hooks.
double HalfLatticeCellBelow(const ProjectedGrid& grid, bool ownMapsOnly)
{
    constexpr double kTexelsPerCell = 1.25;
    return ownMapsOnly ? grid.GetWaveFeatureSize() * kTexelsPerCell : 0.0;
}

} // namespace

bool GridStripTiles::Classify(const ProjectedGrid& grid, const GridFrame& frame, Camera* camera,
                              const GridStripProgram& program)
{
    const bool heightMap = grid.GetSeaFrame().heightMap != 0;
    // Whether the vertices sample no map but the waves' and wakes' own.
    const bool ownMapsOnly = !heightMap && program.ownCodeOnly;
    const WaterModel* water = grid.GetWaterModel();
    const double damping = water ? water->GetDisplacementDampingDistance() : 0.0;
    const double flatBeyond = FlatSeaBeyond(damping, program);
    const GridTileInputs::SeaFloor floor =
        heightMap && flatBeyond < HUGE_VAL ? SeaFloorFor(grid, camera, damping) : GridTileInputs::SeaFloor();
    GridTileInputs inputs = grid.GetTileInputs(frame, camera, kTileCells);
    inputs.flatBeyond = flatBeyond;
    inputs.halfCellBelow = HalfLatticeCellBelow(grid, ownMapsOnly);
    inputs.halfRiseBelow = kHalfLatticeRiseBelow;
    inputs.dampedRiseBelow = ownMapsOnly ? kDampedRiseBelow : 0.0;
    inputs.wakesReach = program.wakesReach;
    inputs.wakes = program.wakes;
    inputs.floor = heightMap ? &floor : nullptr;
    return GridTileClassifier(inputs).Classify(tiles_);
}

GridTileInputs::SeaFloor GridStripTiles::SeaFloorFor(const ProjectedGrid& grid, Camera* camera, double damping)
{
    // The vertices hand on the water's depth, from which the pixels take
    // their opacity (1 - exp(-density x depth / the view's slope)), and the
    // breakers' foam (up to exp(-depth / the breakers' falloff), scaled by
    // twice the foam blend): deep enough, either changes a pixel by less
    // than half a level however the depth varies across a cell.
    constexpr double kHalfLevel = 0.5 / 255.0;
    GridTileInputs::SeaFloor floor;
    const Environment& environment = *grid.GetEnvironment();
    const double density = ComputeSurfaceFog(environment, true).densityBelow;
    const double transparency = std::max(static_cast<double>(environment.GetTransparency()), 1.0);
    floor.depthStraightDown = density > 0.0 ? std::log(transparency / kHalfLevel) / density : HUGE_VAL;
    const BreakingWavesParameters& breakers = environment.GetBreakingWavesParameters();
    const OceanLightingModel* lighting = grid.GetLightingModel();
    const double foam = lighting ? 2.0 * lighting->GetFoamBlend() : 0.0;
    if (grid.HasBreakingWaves() && breakers.surgeDepth > 0.0f && breakers.amplitude > 0.0f && foam > kHalfLevel)
        floor.depth = std::max(static_cast<double>(breakers.depthFalloff), 0.001) * std::log(foam / kHalfLevel);
    // Where the waves are damped out (the wakes are the tiles' own test).
    floor.flatBeyond = damping;
    // Beyond its map the program takes the water to be its default depth.
    double defaultDepth = 1000.0;
    Configuration::GetDouble("shader-default-depth", &defaultDepth);
    floor.beyond = environment.GetSeaLevel() - defaultDepth;

    auto* water = dynamic_cast<FFTWaterModel*>(grid.GetWaterModel());
    if (!water) return floor;
    const float scale = environment.GetHeightMapScale(), offset = environment.GetHeightMapOffset();
    water->ReadHeightMapCopy(camera, [&](const HeightMapCopy* copy) {
        if (!copy || !copy->data || copy->width < 1 || copy->height < 1) return;
        if (copy->revision != seaFloorRevision_ || scale != seaFloorScale_ || offset != seaFloorOffset_) {
            std::vector<float> ground(copy->data, copy->data + static_cast<std::size_t>(copy->width) * copy->height);
            for (float& height : ground) height = scale * height + offset;
            seaFloor_.Build(ground.data(), copy->width, copy->height, copy->worldToTexture);
            seaFloorRevision_ = copy->revision;
            seaFloorScale_ = scale;
            seaFloorOffset_ = offset;
        }
        floor.heights = &seaFloor_;
    });
    return floor;
}

} // namespace Marova
