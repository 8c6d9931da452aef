/*
 * Looks up and writes the grid's shader parameters from a shared list that is included several
 * times, each time with another meaning for its macro. The names, the groups and the writes
 * therefore stay in step with the enumeration, and a parameter added to the list reaches all of
 * them. Only the depth flag, height map and depth map are handled by hand, after the generated
 * writes.
 */
#include "GridParametersDirectX9.h"

#include "d3d9/base/ResourcesDirectX9.h"
#include "d3d9/base/EffectParametersDirectX9.h"

#include "grid/GridConstants.h"
#include "grid/GridFrame.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "grid/ProjectedGrid.h"

namespace Marova {

namespace {

// The six names written out here must keep the order of the enumerators that follow the list in
// GridParameterDX9.
const char* const kNames[kGridParameterCount] = {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) Name,
#include "grid/GridParameterList.inc"
    "depthOnly", "hasHeightMap", "heightMap", "heightMapMatrix", "hasDepthMap", "depthMap",
};

// The effects' own parameters are written always.
constexpr GridParameterGroup kGroups[kGridParameterCount] = {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) GridParameterGroup::Group,
#include "grid/GridParameterList.inc"
};

// What the Direct3D 9 grid effects take: flat worlds in world coordinates,
// the sea plane raised 0.01 under a camera at sea level.
constexpr GridConventions kGridConventionsDX9{false, 0.01, 0.0};

} // namespace

void LookUpGridHandles(ID3DXEffect* effect, bool patch, bool& breakingWaves, GridHandlesDX9& block)
{
    block = GridHandlesDX9();
    bool breakersComplete = true;
    // The six hand-written parameters have no entry in kGroups and hold its zero value, so they
    // count on that value being neither Model nor Breakers.
    for (int i = 0; i < kGridParameterCount; ++i) {
        if ((kGroups[i] == GridParameterGroup::Model && !patch) ||
            (kGroups[i] == GridParameterGroup::Breakers && !breakingWaves))
            continue;
        block.handles[i] = LookUpDX9(effect, kNames[i]);
        if (kGroups[i] == GridParameterGroup::Breakers && !block.handles[i]) breakersComplete = false;
    }
    // Cleared only after the loop, since the skip test reads the flag: clearing it earlier would
    // pass over the breaker names that follow the missing one.
    if (!breakersComplete) breakingWaves = false;
}

bool UploadGridParameters(ID3DXEffect* effect, const GridHandlesDX9& h, const ProjectedGrid& grid, bool breakingWaves,
                          bool aboveWater, const Matrix4* modelMatrix, Camera* camera)
{
    Environment* environment = grid.GetEnvironment();
    if (!effect || !environment || !camera) return false;
    ParameterBatchDX9 batch(effect);
    const ParameterWriterDX9 write{batch, h.handles};
    // A non-null matrix is what marks the patch effect, so a caller drawing with that effect has
    // to pass one.
    const bool patch = modelMatrix != nullptr;
    const GridConstants c = ComputeGridConstants(grid, *camera, ComputeGridFrame(grid, camera, false),
                                                 kGridConventionsDX9, patch, aboveWater, modelMatrix, breakingWaves);
// Each list entry turns into one guarded call: if the constants say its group is written, the
// writer method named by Kind receives the parameter's number and the field of c.
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) \
    if (c.Writes(GridParameterGroup::Group)) write.Kind(k##Id, c.Field);
#include "grid/GridParameterList.inc"
    write.Flag(kDepthOnly, false);

    if (h[kHeightMap] && h[kHasHeightMap] && h[kHeightMapMatrix]) {
        const SeaFrame& frame = grid.GetSeaFrame();
        const std::uint64_t heightMap = frame.heightMap;
        if (heightMap) {
            batch.Texture(h[kHeightMap], reinterpret_cast<IDirect3DBaseTexture9*>(heightMap));
            batch.Matrix(h[kHeightMapMatrix], frame.heightMapMatrix);
        }
        // Written with or without a map, because the effect would otherwise keep the flag of an
        // earlier upload.
        batch.Bool(h[kHasHeightMap], heightMap != 0);
    }
    if (h[kDepthMap] && h[kHasDepthMap]) {
        const std::uint64_t depthMap = environment->GetDepthMap();
        if (depthMap) batch.Texture(h[kDepthMap], reinterpret_cast<IDirect3DBaseTexture9*>(depthMap));
        batch.Bool(h[kHasDepthMap], depthMap != 0);
    }
    return batch.Finish("Failed to set one or more shader parameters in the DX9 projected grid shader.");
}

} // namespace Marova
