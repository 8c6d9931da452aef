#pragma once
// A fly-through path: a polyline travelled at constant speed. Each call gives
// the view matrix of an eye that trails a look-ahead point running one second
// ahead of the elapsed time, the eye staying one second of travel behind it.
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>

#include <vector>

class CameraPath {
public:
    // The first point added also places the eye.
    void AddPoint(const Welkara::Vector3& point);
    // Distance per second.
    void SetSpeed(double speed) { speed_ = speed / 1000.0; }

    // The view (row-major look-at matrix with up (0, 1, 0)) and the eye's
    // position after `elapsed` milliseconds; true once the look-ahead has
    // reached the end and the elapsed time has caught up with it. The path
    // must hold a point.
    bool Evaluate(double elapsed, Welkara::Matrix4& view, Welkara::Vector3& eye);


private:
    std::vector<Welkara::Vector3> points_;
    double speed_ = 10000.0; // per millisecond until SetSpeed
    Welkara::Vector3 camera_{0.0, 0.0, 0.0};
};
