/*
 * Forwards length, normalising and the row-vector product to the shared vector maths; the product
 * goes through local arrays, so it leaves this vector unchanged.
 */
#include <Welkara/Vector3.h>

#include <Welkara/Matrix3.h>

#include <HalvaneCommon/VectorMath.h>

namespace Welkara {

double Vector3::Length() const
{
    return HalvaneCommon::VectorMath::Length3(x, y, z);
}

void Vector3::Normalize()
{
    HalvaneCommon::VectorMath::Normalize3(x, y, z);
}

Vector3 Vector3::operator*(const Matrix3& m) const
{
    const double in[3] = {x, y, z};
    double out[3];
    HalvaneCommon::VectorMath::MultiplyRow(in, m.elem, out);
    return Vector3(out[0], out[1], out[2]);
}

} // namespace Welkara
