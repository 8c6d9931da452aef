#pragma once
// The values the projected grid's programs take for one camera, filled here
// once for every graphics interface: GridParameterList.inc names each with
// the field it comes from, and each renderer's upload runs over that list
// into its own binding.
#include "GridFrame.h"
#include "GridViewParameters.h"
#include "GridWorldShape.h"
#include "base/ParameterPair.h"
#include "base/SurfaceFog.h"

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

namespace Marova {

class Camera;
class ProjectedGrid;

// When the list's parameters are written.
enum class GridParameterGroup {
    Always,
    Model,    // the patch program's, when the host hands a model matrix
    Round,    // round worlds only
    Breakers  // only while the grid draws breaking waves
};

struct GridBreakers {
    double kexp = 0.0;
    double wavelength = 0.0;
    double wavelengthVariance = 0.0;
    Vector3 direction;  // the water model's, where it takes it from the terrain
    double amplitude = 0.0;
    double phaseConstant = 0.0;
    double surgeDepth = 0.0;
    double steepnessVariance = 0.0;
    double depthFalloff = 0.0;
};

struct GridConstants {
    bool model = false;
    bool breakersOn = false;
    bool Writes(GridParameterGroup group) const;

    GridFrame frame;
    GridViewParameters view;
    GridWorldShape shape;
    SurfaceFog fog;
    GridBreakers breakers;

    Vector3 cameraPosition;
    Matrix4 modelMatrix;
    double depthOffset = 0.0;
    ParameterPair nearFar;
    double gridSize = 0.0;
    Matrix3 cubeMapMatrix;
    Matrix3 planarReflectionMapMatrix;
    double planarHeight = 0.0;
    double planarReflectionBlend = 0.0;
    double reflectivityScale = 0.0;
    double transparency = 0.0;
    double seaLevel = 0.0;
    Vector3 doubleRefractionColor;
    double doubleRefractionIntensity = 0.0;
    double oneOverGamma = 0.0;
    double sunIntensity = 0.0;
    // The sea floor under the camera (ProjectedGrid::ComputeFloorPlane),
    // 1000 m down along the camera's up where the camera sees no sea above
    // or below it.
    Vector3 floorPlanePoint;
    Vector3 floorPlaneNormal;
    Vector3 northPole;  // the shape's, or the world's axis (GridConventions::gridPoleIsWorldAxis)
    double planarAdjust = 0.0;
};

// The grid's (patch false) or patch's values for the camera, placed by the
// frame worked out for it (ComputeGridFrame), with the fog on the camera's
// side of the surface; modelMatrix is the patch's, or null.
GridConstants ComputeGridConstants(const ProjectedGrid& grid, Camera& camera, const GridFrame& frame,
                                   const GridConventions& conventions, bool patch, bool aboveWater,
                                   const Matrix4* modelMatrix, bool breakingWaves);

} // namespace Marova
