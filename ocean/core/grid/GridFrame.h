#pragma once
// Where the projected grid lies for one camera in one frame: the projector
// that lays its unit grid over the screen, the rows of it that reach the sea
// and how they spread toward the camera, and the local basis at the camera.
// Worked out once a frame and handed to every program the grid draws with and
// to the telling apart of its tiles, which must place the grid as the
// programs do.
#include "GridRowWarp.h"
#include "ProjectedGrid.h"

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>

namespace Marova {

class Camera;

struct GridFrame {
    Matrix4 projector;             // "gridScale": ProjectedGrid::ComputeProjectorMatrix with the sea's margin
    ProjectedGrid::GridRows rows;  // the rows that reach the sea (all of them unless asked)
    GridRowWarp warp;              // ProjectedGrid::ComputeRowWarp (none unless asked)
    Matrix3 basis;                 // ProjectedGrid::ComputeBasis
    Matrix3 inverseBasis;
};

// The frame for the camera (identity projector and the fixed basis without
// one); withRows adds the rows on the sea and their spread, which only the
// grid's own draw takes (not a patch).
GridFrame ComputeGridFrame(const ProjectedGrid& grid, const Camera* camera, bool withRows);

} // namespace Marova
