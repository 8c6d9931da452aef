#include "ShadowCoverage.h"

#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// The fraction of the map's side a point may lie outside it: the sky fits
// the map around the view's frustum, whose corners lie on its edge.
constexpr double kSlack = 0.002;

// OpenGL's column order into a row-major matrix.
Welkara::Matrix4 FromColumns(const double columns[16])
{
    Welkara::Matrix4 matrix(columns);
    matrix.Transpose();
    return matrix;
}

} // namespace

bool ShadowMapCoversGround(const Welkara::Matrix4& worldToShadow, const double modelview[16],
    const double projection[16], double low, double high, double reach)
{
    const Welkara::Matrix4 view = FromColumns(modelview);
    const Welkara::Matrix4 unproject = FromColumns(projection).Multiply(view).Inverse();
    auto depth = [&](const Welkara::Vector3& p) { return -view.MultiplyVector3(p).z; };

    // The frustum's corners, bit 0 right, bit 1 top, bit 2 far; its far
    // plane brought in to the reach.
    Welkara::Vector3 corners[8];
    for (int i = 0; i < 4; ++i) {
        const double x = (i & 1) ? 1.0 : -1.0, y = (i & 2) ? 1.0 : -1.0;
        const Welkara::Vector3 nearCorner = unproject.MultiplyVector3(Welkara::Vector3(x, y, -1.0));
        const Welkara::Vector3 farCorner = unproject.MultiplyVector3(Welkara::Vector3(x, y, 1.0));
        const double nearDepth = depth(nearCorner), farDepth = depth(farCorner);
        const double along = reach < farDepth ? std::max(reach - nearDepth, 0.0) / (farDepth - nearDepth) : 1.0;
        corners[i] = nearCorner;
        corners[i + 4] = nearCorner + (farCorner - nearCorner) * along;
    }

    // The corners of the cut frustum between the two heights, and where its
    // edges cross them: the corners of the ground's part of it. That part is
    // convex: its corners in the map, all of it is.
    std::vector<Welkara::Vector3> ground;
    for (const Welkara::Vector3& corner : corners)
        if (corner.y >= low && corner.y <= high)
            ground.push_back(corner);
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4}) {
            if (i & bit)
                continue;
            const Welkara::Vector3& a = corners[i];
            const Welkara::Vector3& b = corners[i | bit];
            for (double height : {low, high})
                if ((a.y - height) * (b.y - height) < 0.0)
                    ground.push_back(a + (b - a) * ((height - a.y) / (b.y - a.y)));
        }

    for (const Welkara::Vector3& point : ground) {
        const Welkara::Vector4 st = worldToShadow.MultiplyVector4(Welkara::Vector4(point, 1.0));
        if (st.x < -kSlack || st.x > 1.0 + kSlack || st.y < -kSlack || st.y > 1.0 + kSlack)
            return false;
    }
    return true;
}
