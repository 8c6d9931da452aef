#pragma once
// The variables of the grid and patch effects that the grid effect container
// writes, with whether each effect must have them. A missing required
// variable leaves that effect without a technique.
#include "d3d11/base/EffectHandlesDirectX11.h"

namespace Marova {

// The parameters every renderer's grid programs take
// (grid/GridParameterList.inc), then the Direct3D 11 effects' own.
enum GridVariable {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) kGrid##Id,
#include "grid/GridParameterList.inc"
    kGridAntiAliasing, kGridHasHeightMap, kGridHeightMap, kGridHeightMapMatrix, kGridHasDepthMap, kGridDepthMap,
    kGridDepthOnly,
    kGridVariableCount
};

enum class GridNeed { Required, LookedUp, NotLookedUp };

struct GridVariableSpec {
    EffectVariableSpec variable;
    GridNeed grid;
    GridNeed patch;
    bool breakingWaves;  // looked up only with breaking waves on
};

// In GridVariable order.
extern const GridVariableSpec kGridVariables[kGridVariableCount];

using GridEffectHandles = EffectHandlesDX11<kGridVariableCount>;

} // namespace Marova
