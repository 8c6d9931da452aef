#pragma once
// The shape of the world the projected grid's programs take for one camera:
// the sea plane, and on round worlds the local frame, the radii and the
// reference location; worked out here once for every graphics interface.
#include "GridViewParameters.h"

#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

namespace Marova {

class Camera;
class ProjectedGrid;

struct GridWorldShape {
    bool round = false;
    // The sea plane (normal, w). Flat worlds: the up axis, with w the
    // camera's height over the sea relative to the camera, else minus the
    // (nudged) sea level. Round worlds: the tangent plane under the camera,
    // w its distance from the camera, negative when the camera is below it.
    Vector4 plane;
    // Round worlds only; zero on flat ones.
    Vector3 northPole;           // ProjectedGrid::ComputeNorthEast at the camera's up
    Vector3 north;
    Vector3 east;
    Vector3 radii;               // the grid's radii grown by the sea level
    Vector3 oneOverRadii;
    Vector3 referenceLocation;   // the camera's position wrapped every 100 km
};

GridWorldShape ComputeGridWorldShape(const ProjectedGrid& grid, const Camera& camera,
                                     const GridConventions& conventions, bool patch, bool aboveWater);

} // namespace Marova
