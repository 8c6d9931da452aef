// Where rays and segments meet the sea surface, for each world shape. Round
// worlds work in the ellipsoid's scaled space, where the surface is the unit
// sphere; flat worlds use the plane normal to the up axis.
#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include "ProjectedGrid.h"

#include <cmath>

namespace Marova {

namespace {

// The radii of the ellipsoid grown by a height; false when one is zero, the
// scaled space being undefined.
bool GrownRadii(const Vector3& radii, double growth, Vector3& grown)
{
    // The same amount is added to each radius, so a negative growth shrinks the shape. Flat worlds
    // keep radii of zero, so without growth they are refused here.
    grown = Vector3(radii.x + growth, radii.y + growth, radii.z + growth);
    return grown.x != 0.0 && grown.y != 0.0 && grown.z != 0.0;
}

// Scaling keeps straight lines straight and leaves the parameter t along them unchanged, so t
// found in scaled space holds in world units too.
Vector3 DivideComponents(const Vector3& v, const Vector3& d) { return Vector3(v.x / d.x, v.y / d.y, v.z / d.z); }
Vector3 MultiplyComponents(const Vector3& v, const Vector3& m) { return Vector3(v.x * m.x, v.y * m.y, v.z * m.z); }

} // namespace

// Without an environment the tests run against the ungrown radii.
double ProjectedGrid::GetSeaLevel() const { return environment_ ? environment_->GetSeaLevel() : 0.0; }

bool ProjectedGrid::IntersectEllipsoid(const Vector3& origin, const Vector3& direction, Vector3& hit,
                                       double altitude) const
{
    Vector3 radii;
    if (!GrownRadii(radii_, altitude + GetSeaLevel(), radii)) return false;

    const Vector3 o = DivideComponents(origin, radii);
    Vector3 u = DivideComponents(direction, radii);
    // With u of unit length the quadratic's leading term is 1, and t below is a distance in scaled
    // space, whatever the length of the direction.
    u.Normalize();

    // The distance along the ray to its point nearest the centre; negative when the ray points
    // away.
    const double b = -u.Dot(o);
    if (b < 0.0) return false;
    const double c = o.Dot(o) - 1.0;
    if (b * b < c) return false;

    // With o = (0, 0, 3) and u = (0, 0, -1), b is 3 and c is 8, so t = 3 - 1 = 2 and the scaled
    // hit is (0, 0, 1).
    const double t = b - std::sqrt(b * b - c);
    hit = MultiplyComponents(o + u * t, radii);
    return true;
}

bool ProjectedGrid::IntersectEllipsoidSegment(const Vector3& a, const Vector3& b, Vector3& hit, double altitude) const
{
    Vector3 radii;
    if (!GrownRadii(radii_, altitude + GetSeaLevel(), radii)) return false;

    const Vector3 start = DivideComponents(a, radii);
    const Vector3 extent = DivideComponents(b, radii);
    const double qa = extent.Dot(extent);
    const double qb = 2.0 * start.Dot(extent);
    const double disc = qb * qb - 4.0 * qa * (start.Dot(start) - 1.0);
    // A line that only touches the surface counts as a miss. A zero extent also ends here, since
    // it makes disc zero, which keeps the division by qa below from dividing by zero.
    if (disc <= 0.0) {
        hit = Vector3();
        return false;
    }

    const double root = std::sqrt(disc);
    // From scaled (0, 0, 2) with extent (0, 0, -4), qa is 16, qb is -16 and root is 8, so t = 0.25
    // and the hit is (0, 0, 1).
    double t = (-qb - root) / (2.0 * qa);
    // When the whole ellipsoid lies behind the start, this second root is negative too and the
    // range test rejects it.
    if (t < 0.0) t = (root - qb) / (2.0 * qa);  // starting inside: the exit
    hit = MultiplyComponents(start + extent * t, radii);
    return t >= 0.0 && t <= 1.0;
}

bool ProjectedGrid::IntersectSurfaceSegment(const Vector4& origin, const Vector4& extent, Vector4& result,
                                            double altitude) const
{
    if (origin.w == 0.0 || extent.w == 0.0) return false;
    const Vector3 a = origin.XYZ() / origin.w;
    const Vector3 b = extent.XYZ() / extent.w;

    Vector3 surfaceHit;
    if (altitude == 0.0) {
        if (!IntersectEllipsoidSegment(a, b, surfaceHit, 0.0)) return false;
        result = Vector4(surfaceHit, 1.0);
        return true;
    }

    Vector3 grownHit;
    // Both crossings are needed, as the surface hit supplies the direction and height for the
    // correction; result stays untouched on failure.
    if (!IntersectEllipsoidSegment(a, b, surfaceHit, 0.0) || !IntersectEllipsoidSegment(a, b, grownHit, altitude))
        return false;
    // Bring the grown-surface hit back along the local normal to the sea.
    Vector3 normal = surfaceHit;
    // This is the direction from the world's centre through the surface hit.
    normal.Normalize();
    // Removes only the excess height along that direction: a surface hit of (0, 0, 10) and a grown
    // hit of (1, 0, 12) give (1, 0, 10).
    result = Vector4(grownHit - normal * (normal.Dot(grownHit) - surfaceHit.Length()), 1.0);
    return true;
}

bool ProjectedGrid::IntersectPlaneSegment(const Vector4& origin, const Vector4& extent, Vector4& result,
                                          double altitude) const
{
    // Anything but FLAT_ZUP is taken as Y up, so callers must check for a flat world first, as
    // IntersectSurface does.
    const Vector3 normal = coordinateSystem_ == FLAT_ZUP ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const double seaLevel = GetSeaLevel();
    const double s = altitude - seaLevel;

    const double denominator = normal.Dot(extent.XYZ()) + s * extent.w;
    if (denominator == 0.0) return false;  // parallel to the plane
    const double t = -(normal.Dot(origin.XYZ()) + s * origin.w) / denominator;
    // Both ends are excluded, unlike in the ellipsoid test, and the negated form also rejects a
    // NaN.
    if (!(t > 0.0 && t < 1.0)) return false;

    const Vector3 point = origin.XYZ() + extent.XYZ() * t;
    if (origin.w + t * extent.w == 0.0) return false;
    // Only the height changes: a point at height 7 over a sea level of 5 moves down by 2.
    result = Vector4(point - normal * (normal.Dot(point) - seaLevel), 1.0);
    return true;
}

bool ProjectedGrid::IntersectSurface(const Vector3& origin, const Vector3& extent, double altitude, Vector3& hit) const
{
    Vector4 result;
    const bool found = IsFlat() ? IntersectPlaneSegment(Vector4(origin, 1.0), Vector4(extent, 1.0), result, altitude)
                                : IntersectSurfaceSegment(Vector4(origin, 1.0), Vector4(extent, 1.0), result, altitude);
    if (!found) return false;
    hit = result.XYZ() / result.w;
    return true;
}

bool ProjectedGrid::GetIntersection(const Vector3& origin, const Vector3& direction, Vector3& hit) const
{
    if (!environment_) return false;
    // The direction is not normalized, so the extent grows with its length.
    return IntersectSurface(origin, direction * intersectionVectorLength_, 0.0, hit);
}

bool ProjectedGrid::IsSurfaceBelowCamera(const Camera* camera) const
{
    if (!camera) return false;
    Vector3 hit;
    return IntersectSurface(camera->GetPosition(), -camera->GetUpVector() * intersectionVectorLengthAboveWater_, 0.0,
                            hit);
}

} // namespace Marova
