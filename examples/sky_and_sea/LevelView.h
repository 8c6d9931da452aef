#pragma once
// The camera of the example: 20 m above the sea, looking level towards -z
// (north), 60 degrees from the frame's bottom to its top, so that the horizon
// splits the frame. Column-major, as glGetDoublev gives them.
#include <cmath>

struct LevelView {
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -20, 0, 1};
    double projection[16] = {};

    LevelView(int width, int height)
    {
        const double zNear = 1.0, zFar = 100000.0;
        const double f = 1.0 / std::tan(30.0 * 3.14159265358979 / 180.0);
        projection[0] = f * height / width;
        projection[5] = f;
        projection[10] = (zFar + zNear) / (zNear - zFar);
        projection[11] = -1.0;
        projection[14] = 2.0 * zFar * zNear / (zNear - zFar);
    }
};
