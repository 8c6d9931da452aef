#pragma once
// The camera's matrices the projected grid's programs take, worked out here
// once for every graphics interface; each interface only uploads them. Where
// the grid lies (its projector and basis) is the frame's (GridFrame.h).
#include "ProjectedGrid.h"

#include <Marova/Matrix4.h>

namespace Marova {

class Camera;

// What an interface's grid programs expect of the camera's place; each
// interface declares its own. Round worlds are always drawn relative to the
// camera (the modelview without its translation, the tangent plane under
// the camera), so that large coordinates keep their precision.
struct GridConventions {
    // Whether the grid program (not the patch program, which draws the
    // host's absolute vertices) of a flat world works relative to the camera
    // too, the sea plane then passing at the camera's height over the sea;
    // otherwise a flat world takes world coordinates and the sea plane at
    // sea level.
    bool flatGridRelativeToCamera;
    // How far a sea plane at sea level is raised when the camera sits
    // exactly at sea level, which would put the camera in the plane.
    double seaLevelNudge;
    // The least distance between the camera and a round world's tangent
    // plane (0: none): closer, the plane is taken at that distance, on the
    // side the above-water flag gives.
    double roundPlaneClearance;
    // Whether the grid program (not the patch program) of a round world
    // takes the world's axis as its north pole, also over the pole itself,
    // rather than the pole ProjectedGrid::ComputeNorthEast finds at the camera.
    bool gridPoleIsWorldAxis = false;
};

struct GridViewParameters {
    Matrix4 modelview;                   // the camera's, without its translation when relative to the camera
    Matrix4 projection;                  // the camera's
    Matrix4 inverseModelviewProjection;  // of modelview x projection (epsilon 1e-12)
};

// Whether the program works relative to the camera (see GridConventions).
bool IsGridRelativeToCamera(const ProjectedGrid& grid, const GridConventions& conventions, bool patch);

GridViewParameters ComputeGridView(const ProjectedGrid& grid, const Camera& camera,
                                   const GridConventions& conventions, bool patch);

} // namespace Marova
