/*
 * Holds a constant table with one row for each effect variable: its name and kind, how far the
 * grid effect and the patch effect need it, and whether it belongs to breaking waves. Nothing here
 * runs; the table only steers the code that walks it. A row has no identifier besides its name, so
 * its position must agree with whatever indexes the table.
 */
#include "GridEffectVariables.h"

namespace Marova {

namespace {

// The unnamed namespace keeps these one-letter names local, so another source file can define the
// same ones without a clash.
constexpr VariableKind S = VariableKind::Scalar;
constexpr VariableKind V = VariableKind::Vector;
constexpr VariableKind M = VariableKind::Matrix;
constexpr VariableKind R = VariableKind::Resource;
// A required variable must exist in the effect, a looked-up one may be missing, and the third
// value means the effect is not asked for it.
constexpr GridNeed kRequired = GridNeed::Required;
constexpr GridNeed kLookedUp = GridNeed::LookedUp;
constexpr GridNeed kNot = GridNeed::NotLookedUp;

} // namespace

// The two need columns are the grid effect's, then the patch effect's. They differ in two rows,
// antiAliasing and modelMatrix, which only the patch effect is asked for and must have. The last
// nine rows, from kexp on, are marked for breaking waves and are optional in both effects. Too
// many rows fail to compile, but too few leave zero-initialised ones at the end, so the count has
// to change together with the table.
const GridVariableSpec kGridVariables[GRID_VARIABLE_COUNT] = {
    {{"invModelviewProj", M}, kRequired, kRequired, false},
    {{"plane", V}, kRequired, kRequired, false},
    {{"radii", V}, kRequired, kRequired, false},
    {{"oneOverRadii", V}, kRequired, kRequired, false},
    {{"basis", M}, kRequired, kRequired, false},
    {{"invBasis", M}, kRequired, kRequired, false},
    {{"north", V}, kRequired, kRequired, false},
    {{"cameraPos", V}, kRequired, kRequired, false},
    {{"gridSize", S}, kRequired, kRequired, false},
    {{"gridScale", M}, kRequired, kRequired, false},
    {{"antiAliasing", S}, kNot, kRequired, false},
    {{"fogColor", V}, kRequired, kRequired, false},
    {{"fogDensity", S}, kRequired, kRequired, false},
    {{"fogDensityBelow", S}, kLookedUp, kLookedUp, false},
    {{"cubeMapMatrix", M}, kRequired, kRequired, false},
    {{"planarReflectionMapMatrix", M}, kRequired, kRequired, false},
    {{"floorPlanePoint", V}, kRequired, kRequired, false},
    {{"floorPlaneNormal", V}, kRequired, kRequired, false},
    {{"planarHeight", S}, kLookedUp, kLookedUp, false},
    {{"modelMatrix", M}, kNot, kRequired, false},
    {{"planarAdjust", S}, kLookedUp, kLookedUp, false},
    {{"referenceLocation", V}, kLookedUp, kLookedUp, false},
    {{"east", V}, kLookedUp, kLookedUp, false},
    {{"northPole", V}, kLookedUp, kLookedUp, false},
    {{"modelview", M}, kRequired, kRequired, false},
    {{"projection", M}, kRequired, kRequired, false},
    {{"depthOffset", S}, kLookedUp, kLookedUp, false},
    {{"zNearFar", V}, kLookedUp, kLookedUp, false},
    {{"reflectivityScale", S}, kLookedUp, kLookedUp, false},
    {{"transparency", S}, kLookedUp, kLookedUp, false},
    {{"hasHeightMap", S}, kLookedUp, kLookedUp, false},
    {{"heightMap", R}, kLookedUp, kLookedUp, false},
    {{"heightMapMatrix", M}, kLookedUp, kLookedUp, false},
    {{"hasDepthMap", S}, kLookedUp, kLookedUp, false},
    {{"depthMap", R}, kLookedUp, kLookedUp, false},
    {{"seaLevel", S}, kLookedUp, kLookedUp, false},
    {{"doubleRefractionColor", V}, kLookedUp, kLookedUp, false},
    {{"doubleRefractionIntensity", S}, kLookedUp, kLookedUp, false},
    {{"oneOverGamma", S}, kLookedUp, kLookedUp, false},
    {{"sunIntensity", S}, kLookedUp, kLookedUp, false},
    {{"planarReflectionBlend", S}, kLookedUp, kLookedUp, false},
    {{"depthOnly", S}, kLookedUp, kLookedUp, false},
    {{"underwater", S}, kLookedUp, kLookedUp, false},
    {{"kexp", S}, kLookedUp, kLookedUp, true},
    {{"breakerWavelength", S}, kLookedUp, kLookedUp, true},
    {{"breakerWavelengthVariance", S}, kLookedUp, kLookedUp, true},
    {{"breakerAmplitude", S}, kLookedUp, kLookedUp, true},
    {{"breakerPhaseConstant", S}, kLookedUp, kLookedUp, true},
    {{"surgeDepth", S}, kLookedUp, kLookedUp, true},
    {{"steepnessVariance", S}, kLookedUp, kLookedUp, true},
    {{"breakerDepthFalloff", S}, kLookedUp, kLookedUp, true},
    {{"breakerDirection", V}, kLookedUp, kLookedUp, true},
};

} // namespace Marova
