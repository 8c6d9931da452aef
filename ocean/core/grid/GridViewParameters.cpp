/*
 * Takes the camera's modelview and projection, drops the translation where the grid is drawn
 * relative to the camera, and inverts their product.
 */
#include "GridViewParameters.h"

#include <Marova/Camera.h>

namespace Marova {

bool IsGridRelativeToCamera(const ProjectedGrid& grid, const GridConventions& conventions, bool patch)
{
    return !grid.IsFlat() || (conventions.flatGridRelativeToCamera && !patch);
}

GridViewParameters ComputeGridView(const ProjectedGrid& grid, const Camera& camera,
                                   const GridConventions& conventions, bool patch)
{
    GridViewParameters view;
    view.modelview = camera.GetModelviewMatrix();
    if (IsGridRelativeToCamera(grid, conventions, patch))
        view.modelview.elem[3][0] = view.modelview.elem[3][1] = view.modelview.elem[3][2] = 0.0;
    view.projection = camera.GetProjectionMatrix();
    // Multiplied only after the translation is dropped, so the inverse leads back to the same
    // space modelview starts from.
    view.modelview.Multiply(view.projection).Inverse(view.inverseModelviewProjection, 1e-12);
    return view;
}

} // namespace Marova
