#include "SeaOnScreen.h"

#include <Marova/Vector4.h>

#include <algorithm>
#include <cmath>

namespace Marova {

namespace {

// The up component of the view ray through a point of the view (its length
// aside), from the points at either end of the depth range; reversed depth
// puts depth 1 in front. NaN where the matrix cannot place them.
double RayRise(const Matrix4& inverse, const Vector3& up, double x, double y)
{
    const Vector4 p0 = Vector4(x, y, 0.0, 1.0).MultiplyMatrix(inverse);
    const Vector4 p1 = Vector4(x, y, 1.0, 1.0).MultiplyMatrix(inverse);
    if (p0.w == 0.0 || p1.w == 0.0) return NAN;
    const Vector3 a = p0.XYZ() / p0.w, b = p1.XYZ() / p1.w;
    const Vector3 direction = b.Dot(b) < a.Dot(a) ? a - b : b - a;
    return direction.Dot(up) / std::max(direction.Length(), 1e-300);
}

} // namespace

bool RectBelowHorizon(const Matrix4& viewProjection, const Vector3& up, ScreenRect& rect)
{
    Matrix4 inverse;
    if (!viewProjection.Inverse(inverse, 1e-12)) return false;
    // The view's corners in order round it. The rays below the horizontal
    // fill one side of a straight line across the view (all of it or none
    // of it for a parallel projection): the rectangle holds the corners on
    // that side and the points where the line crosses the view's edges.
    static const double kCorners[4][2] = {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}};
    double rise[4];
    for (int i = 0; i < 4; ++i) {
        rise[i] = RayRise(inverse, up, kCorners[i][0], kCorners[i][1]);
        // A view the matrix cannot place is taken whole.
        if (std::isnan(rise[i])) return false;
    }
    ScreenRect found{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    auto take = [&found](double x, double y) {
        found.left = std::min(found.left, x);
        found.right = std::max(found.right, x);
        found.bottom = std::min(found.bottom, y);
        found.top = std::max(found.top, y);
    };
    for (int i = 0; i < 4; ++i) {
        const double* a = kCorners[i];
        const double* b = kCorners[(i + 1) % 4];
        if (rise[i] <= 0.0) take(a[0], a[1]);
        if ((rise[i] <= 0.0) == (rise[(i + 1) % 4] <= 0.0)) continue;
        // The crossing, halving the edge until the step is far below a pixel;
        // the end kept is the one below the horizontal.
        double low = 0.0, high = 1.0;
        const bool startBelow = rise[i] <= 0.0;
        for (int step = 0; step < 40; ++step) {
            const double t = 0.5 * (low + high);
            const double r = RayRise(inverse, up, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t);
            if ((r <= 0.0) == startBelow)
                low = t;
            else
                high = t;
        }
        const double t = startBelow ? low : high;
        take(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t);
    }
    if (!(found.left <= found.right)) return false;
    rect = found;
    return true;
}

} // namespace Marova
