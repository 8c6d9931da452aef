#include <Marova/DecalVolume.h>

#include <cmath>

namespace Marova {

void DecalVolume::SetAxes(const Vector3& centre, const Vector3& axis0, const Vector3& axis1, const Vector3& axis2)
{
    center = centre;
    const Vector3* given[3] = {&axis0, &axis1, &axis2};
    for (int i = 0; i < 3; ++i) {
        axes[i] = *given[i];
        halfExtents[i] = axes[i].Normalize();
    }
    UpdateAxisMatrix();
}

void DecalVolume::UpdateAxisMatrix()
{
    for (int column = 0; column < 3; ++column) {
        axisMatrix.elem[0][column] = axes[column].x;
        axisMatrix.elem[1][column] = axes[column].y;
        axisMatrix.elem[2][column] = axes[column].z;
    }
}

bool DecalVolume::Contains(const Vector3& point, double tolerance) const
{
    const Vector3 d = (point - center).MultiplyMatrix(axisMatrix);
    return !(std::fabs(d.x) > tolerance + halfExtents[0] || std::fabs(d.y) > tolerance + halfExtents[1] ||
             std::fabs(d.z) > tolerance + halfExtents[2]);
}

void DecalVolume::GetCorners(float corners[8][4], const DecalVolume& volume, double scale)
{
    const Vector3 a0 = volume.axes[0] * (volume.halfExtents[0] * scale);
    const Vector3 a1 = volume.axes[1] * volume.halfExtents[1];
    const Vector3 a2 = volume.axes[2] * (volume.halfExtents[2] * scale);
    static const int kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        const Vector3 c = a0 * kSigns[k][0] + a1 * kSigns[k][1] + a2 * kSigns[k][2];
        corners[k][0] = static_cast<float>(c.x);
        corners[k][1] = static_cast<float>(c.y);
        corners[k][2] = static_cast<float>(c.z);
        corners[k][3] = 1.0f;
    }
}

} // namespace Marova
