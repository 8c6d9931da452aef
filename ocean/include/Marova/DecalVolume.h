#pragma once
// The oriented box a decal is projected through: a centre, three unit axes,
// the half-extent along each and the matrix whose columns are the axes, so
// that (p - centre) * axisMatrix gives a point's box coordinates. A new
// volume is all zero. Cameras cull it as an OrientedBox.
#include <Marova/Matrix3.h>
#include <Marova/OrientedBox.h>
#include <Marova/Vector3.h>

namespace Marova {

class DecalVolume : public OrientedBox {
public:
    DecalVolume() : axisMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0) {}

    // The half-extents become the axes' lengths; the axes are stored
    // normalised (a zero axis stays zero).
    void SetAxes(const Vector3& centre, const Vector3& axis0, const Vector3& axis1, const Vector3& axis2);
    // Rebuilds the axis matrix from the axes (after they were changed).
    void UpdateAxisMatrix();

    // A point on a face is inside; tolerance widens every face outwards.
    bool Contains(const Vector3& point, double tolerance) const;

    // The eight corners (x, y, z, 1) of a volume as offsets from its centre;
    // the two horizontal axes (0 and 2) are scaled, the vertical one is not.
    // Corner k takes +axis 0 for k in {1, 2, 5, 6}, +axis 1 for {2, 3, 6, 7}
    // and +axis 2 for {4..7}.
    static void GetCorners(float corners[8][4], const DecalVolume& volume, double scale);

    Matrix3 axisMatrix;
};

} // namespace Marova
