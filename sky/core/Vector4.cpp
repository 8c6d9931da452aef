/*
 * Normalises the plane in place through the shared maths, selecting the DivideDistance rule for
 * zero normals.
 */
#include <Welkara/Vector4.h>

#include <HalvaneCommon/VectorMath.h>

namespace Welkara {

void Vector4::NormalizePlane()
{
    HalvaneCommon::VectorMath::NormalizePlane(x, y, z, w,
                                              HalvaneCommon::VectorMath::ZeroNormalRule::DivideDistance);
}

} // namespace Welkara
