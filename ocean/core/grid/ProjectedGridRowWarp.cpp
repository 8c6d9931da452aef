// The grid program's rows spreading toward the camera (GridRowWarp.h): how
// far each row may spread, from how far apart the rows fall on the sea
// against the wave displacement's texel.
#include <Marova/Camera.h>

#include "water/FFTWaterModel.h"
#include "ProjectedGrid.h"

#include <algorithm>

namespace Marova {

namespace {

// Rows spread at most to the columns' spacing on a 16:9 view: further, the
// wakes' and breakers' foam and slopes, handed on by the vertices, would
// blur along the view.
constexpr double kLargestRowSpread = 2.0;

} // namespace

double ProjectedGrid::GetWaveFeatureSize() const
{
    auto* water = dynamic_cast<FFTWaterModel*>(waterModel_);
    if (!IsFlat() || !water || water->GetDimensionX() <= 0) return 0.0;
    float tileX = 0.0f, tileY = 0.0f;
    water->GetGridSize(tileX, tileY);
    const double texel = std::min(tileX / water->GetDimensionX(), tileY / std::max(water->GetDimensionY(), 1));
    const double feature = texel / (detailDisplacement_ ? 2.0 : 1.0);
    return feature > 0.0 ? feature : 0.0;
}

GridRowWarp ProjectedGrid::ComputeRowWarp(const Matrix4& projector, const GridRows& rows, const Camera* camera) const
{
    const double feature = GetWaveFeatureSize();
    if (!camera || gridResolution_ < 2 || !(feature > 0.0)) return GridRowWarp();

    // Camera-relative, as the grid program casts its rays.
    Matrix4 view = camera->GetModelviewMatrix();
    view.elem[3][0] = view.elem[3][1] = view.elem[3][2] = 0.0;
    Matrix4 inverse;
    view.Multiply(camera->GetProjectionMatrix()).Inverse(inverse, 1e-12);
    const Vector3& position = camera->GetPosition();
    // Where the ray through the grid's middle column at row y meets the sea:
    // there the rows are nearest each other on the sea.
    auto seaPoint = [&](double y, Vector3& hit) {
        const Vector4 screen = Vector4(0.0, y, 0.0, 1.0).MultiplyMatrix(projector);
        if (screen.w == 0.0) return false;
        const Vector4 a = Vector4(screen.x / screen.w, screen.y / screen.w, 0.0, 1.0).MultiplyMatrix(inverse);
        const Vector4 b = Vector4(screen.x / screen.w, screen.y / screen.w, 1.0, 1.0).MultiplyMatrix(inverse);
        if (a.w == 0.0 || b.w == 0.0) return false;
        const Vector3 nearPoint = a.XYZ() / a.w;
        return IntersectSurface(nearPoint + position, b.XYZ() / b.w - nearPoint, 0.0, hit);
    };
    const double step = 2.0 / (gridResolution_ - 1);
    auto allowed = [&](double y) {
        Vector3 p, q;
        if (!seaPoint(y, p) || !seaPoint(y + step, q)) return 1.0;
        return std::clamp(feature / std::max((q - p).Length(), 1e-9), 1.0, kLargestRowSpread);
    };
    return FitGridRowWarp(rows.low, rows.high, allowed);
}

} // namespace Marova
