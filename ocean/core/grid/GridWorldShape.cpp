/*
 * Works out the sea plane for one camera, and on round worlds the local frame as well. Flat worlds
 * need only the up axis and a w that depends on IsGridRelativeToCamera. Round ones go through
 * ComputeRoundShape, which follows the line from the camera to the world's centre and takes the
 * plane where it meets the sea.
 */
#include "GridWorldShape.h"

#include "ProjectedGrid.h"

#include <Marova/Camera.h>
#include <Marova/Environment.h>

#include <cmath>

namespace Marova {

namespace {

double SeaLevel(const ProjectedGrid& grid)
{
    const Environment* environment = grid.GetEnvironment();
    return environment ? environment->GetSeaLevel() : 0.0;
}

void ComputeRoundShape(GridWorldShape& shape, const ProjectedGrid& grid, const Camera& camera,
                       const GridConventions& conventions, bool aboveWater)
{
    const Vector3& c = camera.GetPosition();
    const double seaLevel = SeaLevel(grid);
    shape.round = true;
    grid.ComputeNorthEast(camera.GetUpVector(), shape.northPole, shape.north, shape.east);
    const Vector3& radii = grid.GetRadii();
    shape.radii = Vector3(radii.x + seaLevel, radii.y + seaLevel, radii.z + seaLevel);
    shape.oneOverRadii = Vector3(1.0 / shape.radii.x, 1.0 / shape.radii.y, 1.0 / shape.radii.z);

    // The tangent plane where the line to the centre meets the sea.
    Vector3 down = -c;
    down.Normalize();
    Vector3 hit;
    grid.IntersectEllipsoid(c, down, hit, 0.0);
    const Vector3& r = shape.radii;
    // The gradient of the ellipsoid's equation at the hit. Where the radii differ it does not
    // point straight away from the centre, so down cannot stand in for it.
    Vector3 normal(hit.x / (r.x * r.x), hit.y / (r.y * r.y), hit.z / (r.z * r.z));
    normal.Normalize();
    double d = (c - hit).Length();
    const double clearance = conventions.roundPlaneClearance;
    if (clearance > 0.0 && std::fabs(d) <= clearance) d = aboveWater ? -clearance : clearance;
    if (hit.Length() > c.Length()) d = -d;
    shape.plane = Vector4(normal, d);

    // 123456 becomes 73456. fmod keeps the sign of its input, so -70000 becomes -20000.
    shape.referenceLocation = Vector3(std::fmod(c.x + 50000.0, 100000.0), std::fmod(c.y + 50000.0, 100000.0),
                                      std::fmod(c.z + 50000.0, 100000.0));
}

} // namespace

GridWorldShape ComputeGridWorldShape(const ProjectedGrid& grid, const Camera& camera,
                                     const GridConventions& conventions, bool patch, bool aboveWater)
{
    GridWorldShape shape;
    if (!grid.IsFlat()) {
        ComputeRoundShape(shape, grid, camera, conventions, aboveWater);
        return shape;
    }
    const bool zUp = grid.GetCoordinateSystem() == FLAT_ZUP;
    const Vector3& c = camera.GetPosition();
    const double height = zUp ? c.z : c.y;
    const double seaLevel = SeaLevel(grid);
    double w;
    if (IsGridRelativeToCamera(grid, conventions, patch)) {
        w = static_cast<float>(height) - static_cast<float>(seaLevel);
    } else {
        // Points on the plane give normal · p + w = 0, hence the minus. At sea level 5 with a
        // nudge of 0.1, a camera at exactly 5 gets w = -5.1 and so lies 0.1 off the plane.
        w = -(height == seaLevel ? seaLevel + conventions.seaLevelNudge : seaLevel);
    }
    shape.plane = zUp ? Vector4(0.0, 0.0, 1.0, w) : Vector4(0.0, 1.0, 0.0, w);
    return shape;
}

} // namespace Marova
