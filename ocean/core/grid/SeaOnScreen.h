#pragma once
// Where a flat sea can show on screen. From a camera above the highest wave
// every point of the sea lies below the camera, so its pixels are those whose
// view rays point below the horizontal: one side of the horizon's line. A
// pass over the sea's pixels alone (the surface buffer's shading on a
// rasterizer on the host) needs to cover no more of the view than that.
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>

namespace Marova {

// A rectangle of normalised device coordinates.
struct ScreenRect {
    double left = -1.0, bottom = -1.0, right = 1.0, top = 1.0;

    bool operator==(const ScreenRect& other) const
    {
        return left == other.left && bottom == other.bottom && right == other.right && top == other.top;
    }
    bool operator!=(const ScreenRect& other) const { return !(*this == other); }
};

// The smallest rectangle of the view holding every point whose ray points
// at or below the horizontal plane, up being the world's up and
// viewProjection the camera's rotation (no translation) times its
// projection. False, with rect untouched, when no point of the view does.
bool RectBelowHorizon(const Matrix4& viewProjection, const Vector3& up, ScreenRect& rect);

} // namespace Marova
