/*
 * Builds the variable table by expanding the shared parameter list, then appends the rows that
 * only these effects have. Need and Breakers turn each list entry into its need in either effect
 * and its breaking-waves flag.
 */
#include "GridEffectVariablesDirectX11.h"

#include "d3d11/base/EffectWriterDirectX11.h"
#include "grid/GridConstants.h"

namespace Marova {

namespace {

constexpr VariableKind S = VariableKind::Scalar;
constexpr VariableKind R = VariableKind::Resource;
constexpr GridNeed kRequired = GridNeed::Required;
constexpr GridNeed kLookedUp = GridNeed::LookedUp;
constexpr GridNeed kNot = GridNeed::NotLookedUp;

// What an effect cannot draw without: the camera, its matrices, the
// projector, the world's shape, the fog, the maps' frames and the floor;
// the model matrix in the patch effect only.
constexpr GridNeed Need(GridVariable variable, bool patch)
{
    // A new list entry falls to the default and is optional until it is named here; removing a
    // named entry from the list breaks the build at its case label.
    switch (variable) {
    case kGridInvModelviewProj: case kGridPlane: case kGridRadii: case kGridOneOverRadii: case kGridBasis:
    case kGridInvBasis: case kGridNorth: case kGridCameraPos: case kGridGridSize: case kGridGridScale:
    case kGridFogColor: case kGridFogDensity: case kGridCubeMapMatrix: case kGridPlanarReflectionMapMatrix:
    case kGridFloorPlanePoint: case kGridFloorPlaneNormal: case kGridModelview: case kGridProjection:
        return kRequired;
    case kGridModelMatrix: return patch ? kRequired : kNot;
    default: return kLookedUp;
    }
}

// Turns the entry's group into the flag that makes its lookup depend on breaking waves.
constexpr bool Breakers(GridParameterGroup group) { return group == GridParameterGroup::Breakers; }

} // namespace

// The enum expands the same list in the same order, so row and enumerator match by position; the
// rows after the include must follow the enum's order by hand.
const GridVariableSpec kGridVariables[kGridVariableCount] = {
#define MAROVA_GRID_PARAMETER(Id, Name, Kind, Field, Group) \
    {{Name, ParameterKindDX11::Kind}, Need(kGrid##Id, false), Need(kGrid##Id, true), Breakers(GridParameterGroup::Group)},
#include "grid/GridParameterList.inc"
    {{"antiAliasing", S}, kNot, kRequired, false},
    {{"hasHeightMap", S}, kLookedUp, kLookedUp, false},
    {{"heightMap", R}, kLookedUp, kLookedUp, false},
    {{"heightMapMatrix", VariableKind::Matrix}, kLookedUp, kLookedUp, false},
    {{"hasDepthMap", S}, kLookedUp, kLookedUp, false},
    {{"depthMap", R}, kLookedUp, kLookedUp, false},
    {{"depthOnly", S}, kLookedUp, kLookedUp, false},
};

} // namespace Marova
