#pragma once
// Conversions between CIE XYZ, xyY and linear RGB, and the display clamp that
// brings a linear RGB colour into [0, 1] before its gamma.
#include <Welkara/Matrix3.h>
#include <Welkara/Vector3.h>

namespace Welkara {

class ColorConversion {
public:
    // XYZ of chromaticity (x, y) at luminance Y; X and Z are 0 when y is 0.
    static Vector3 XyYToXYZ(double x, double y, double Y);

    // Chromaticity and luminance of an XYZ colour. False, with x and y left
    // untouched, when X + Y + Z is 0.
    static bool XYZToXyY(const Vector3& xyz, double* x, double* y, double* Y);

    // Rows give the contributions of X, Y and Z to R, G, B; apply as a row
    // vector: rgb = xyz * matrix.
    static const Matrix3& CieRgbMatrix();
    static const Matrix3& SrgbMatrix();
    static Vector3 XYZToRGB(const Vector3& xyz, const Matrix3& matrix);

    // Lifts the colour so that its smallest component is not below 0, divides
    // it by its largest when that exceeds 1, then raises each positive
    // component to inverseGamma.
    static Vector3 DisplayClamp(const Vector3& rgb, double inverseGamma);
    // The same without the gamma.
    static Vector3 DisplayClampLinear(const Vector3& rgb);
};

} // namespace Welkara
