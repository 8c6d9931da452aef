/*
 * Moves a look-ahead point along the polyline and drags the eye behind it, then builds a look-at
 * matrix from the two. The eye's last position is kept between calls, so a view depends on the
 * earlier calls and not on the elapsed time alone.
 */
#include "CameraPath.h"

void CameraPath::AddPoint(const Welkara::Vector3& point)
{
    if (points_.empty())
        camera_ = point;
    points_.push_back(point);
}

bool CameraPath::Evaluate(double elapsed, Welkara::Matrix4& view, Welkara::Vector3& eye)
{
    Welkara::Vector3 ahead = points_.back();
    double pathTime = 0.0;
    if (points_.size() > 1) {
        const double aheadTime = elapsed + 1000.0;
        double start = 0.0;
        bool found = false;
        for (std::size_t i = 0; i + 1 < points_.size() && !found; ++i) {
            const Welkara::Vector3 step = points_[i + 1] - points_[i];
            const double length = step.Length();
            // Milliseconds: a length of 100 at 50 per second (0.05 per millisecond) takes 2000.
            const double duration = length / speed_;
            const double end = start + duration;
            if (aheadTime <= end) {
                Welkara::Vector3 direction = step;
                if (length > 0.0)
                    direction.Normalize();
                // With that segment first and 500 elapsed, the look-ahead time is 1500, which lies
                // 75 along it. A segment of no length gives its end point, avoiding a division by
                // zero.
                ahead = duration > 0.0 ? points_[i] + direction * ((aheadTime - start) / duration * length) : points_[i + 1];
                pathTime = end;
                found = true;
            }
            start = end;
        }
        // Past the end the look-ahead rests on the last point, and the path is done only once
        // elapsed reaches the total duration.
        if (!found)
            pathTime = start;
    }

    // The eye keeps one second of travel behind, on the side it came from.
    Welkara::Vector3 back = camera_ - ahead;
    if (back.Length() > 0.0)
        back.Normalize();
    camera_ = ahead + back * (speed_ * 1000.0);

    Welkara::Vector3 zAxis = back;
    Welkara::Vector3 xAxis = Welkara::Vector3(0.0, 1.0, 0.0).Cross(zAxis);
    xAxis.Normalize();
    Welkara::Vector3 yAxis = zAxis.Cross(xAxis);
    yAxis.Normalize();
    const Welkara::Matrix4 rotation(xAxis.x, xAxis.y, xAxis.z, 0.0, yAxis.x, yAxis.y, yAxis.z, 0.0, zAxis.x, zAxis.y,
        zAxis.z, 0.0, 0.0, 0.0, 0.0, 1.0);
    const Welkara::Matrix4 translation(1.0, 0.0, 0.0, -camera_.x, 0.0, 1.0, 0.0, -camera_.y, 0.0, 0.0, 1.0, -camera_.z,
        0.0, 0.0, 0.0, 1.0);
    // The translation applies first, bringing the eye to the origin before the axes turn.
    view = rotation.Multiply(translation);
    eye = camera_;
    return pathTime <= elapsed;
}
