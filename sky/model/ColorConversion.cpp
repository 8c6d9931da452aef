/*
 * Converts colours between XYZ, xyY and RGB and fits RGB into the displayable range. Nothing is
 * kept between calls apart from two constant matrices, built on first use. DisplayClamp runs
 * DisplayClampLinear first, so its powers act on components already lifted and scaled.
 */
#include "ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace Welkara {

Vector3 ColorConversion::XyYToXYZ(double x, double y, double Y)
{
    if (y == 0.0) return Vector3(0.0, Y, 0.0);
    const double perY = Y / y;
    return Vector3(perY * x, Y, perY * (1.0 - x - y));
}

bool ColorConversion::XYZToXyY(const Vector3& xyz, double* x, double* y, double* Y)
{
    *Y = xyz.y;
    const double sum = xyz.x + xyz.y + xyz.z;
    // Y has been written by now even though the call reports failure.
    if (sum == 0.0) return false;
    *x = xyz.x / sum;
    *y = xyz.y / sum;
    return true;
}

const Matrix3& ColorConversion::CieRgbMatrix()
{
    // Each column sums to about 1, so equal X, Y and Z give a neutral grey.
    static const Matrix3 matrix(2.37067, -0.513885, 0.00529818,
                                -0.90004, 1.4253, -0.0146949,
                                -0.470634, 0.0885814, 1.0094);
    return matrix;
}

const Matrix3& ColorConversion::SrgbMatrix()
{
    static const Matrix3 matrix(3.240479, -0.969256, 0.055648,
                                -1.53715, 1.875992, -0.204043,
                                -0.498535, 0.041556, 1.057311);
    return matrix;
}

Vector3 ColorConversion::XYZToRGB(const Vector3& xyz, const Matrix3& matrix)
{
    return xyz * matrix;
}

Vector3 ColorConversion::DisplayClampLinear(const Vector3& rgb)
{
    Vector3 c = rgb;
    const double smallest = std::min({c.x, c.y, c.z});
    // Adding the same amount to all three keeps their differences: (-0.2, 0.5, 1.4) becomes (0,
    // 0.7, 1.6), then (0, 0.4375, 1) after the division.
    if (smallest < 0.0) {
        c.x -= smallest;
        c.y -= smallest;
        c.z -= smallest;
    }
    const double largest = std::max({c.x, c.y, c.z});
    if (largest > 1.0) c = c / largest;
    return c;
}

Vector3 ColorConversion::DisplayClamp(const Vector3& rgb, double inverseGamma)
{
    Vector3 c = DisplayClampLinear(rgb);
    if (c.x > 0.0) c.x = std::pow(c.x, inverseGamma);
    if (c.y > 0.0) c.y = std::pow(c.y, inverseGamma);
    if (c.z > 0.0) c.z = std::pow(c.z, inverseGamma);
    return c;
}

} // namespace Welkara
