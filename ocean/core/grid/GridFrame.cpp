/*
 * Works out one camera's grid placement, each step feeding the next where needed.
 */
#include "GridFrame.h"

namespace Marova {

GridFrame ComputeGridFrame(const ProjectedGrid& grid, const Camera* camera, bool withRows)
{
    GridFrame frame;
    grid.ComputeProjectorMatrix(frame.projector, camera, withRows ? &frame.rows : nullptr);
    // Reads the projector and rows filled above, so it must follow them.
    if (withRows) frame.warp = grid.ComputeRowWarp(frame.projector, frame.rows, camera);
    grid.ComputeBasis(frame.basis, frame.inverseBasis, camera);
    return frame;
}

} // namespace Marova
