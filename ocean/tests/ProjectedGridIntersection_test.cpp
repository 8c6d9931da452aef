// Rays and segments against the sea surface of each world shape.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>

#include "grid/ProjectedGrid.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Marova;
using MarovaTest::InitializedEnvironment;

namespace {

// Sends rays and segments at a ProjectedGrid and compares the hits with points worked out from the
// shape of the world: a plane through zero, a sphere, or an ellipsoid with two radii. World ties
// an environment of one shape to a grid, and must put its settings in place before the grid is
// initialised. The functions under test differ in what they take as length: GetIntersection has a
// configured limit on its ray, while the segment functions take an extent whose size is the reach.
const double kEquatorial = 6378137.0;
// The radius along the up axis of the WGS84 worlds, so it belongs to z in WGS84_ZUP and to y in
// WGS84_YUP.
const double kPolar = 6356752.3142;
// The one radius of both spherical worlds.
const double kMeanRadius = 6371009.0;

// Compares each component by itself, so a failure names the axis. A tolerance of 0.0 asks for
// exact equality and is used where a vector must be untouched or zero.
void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A grid initialised on an environment of the given shape.
class World {
public:
    // Settings go into the configuration the environment loaded, ahead of
    // the grid reading it.
    explicit World(CoordinateSystem coordinates,
                   std::initializer_list<std::pair<const char*, const char*>> settings = {})
        : environment(coordinates), grid(false)
    {
        for (const auto& setting : settings) Configuration::Set(setting.first, setting.second);
        // Follows the settings because the grid picks them up here. The grid can be small, since
        // these tests ask about the level surface and not about its mesh.
        grid.Initialize(environment.Get(), PHILLIPS, 16, 16);
    }

    // Moves the default camera and returns it, so the call can stand inside the check that uses
    // it. A later call on the same World replaces the earlier view.
    Camera* CameraAt(const Vector3& eye, const Vector3& forward, const Vector3& up)
    {
        return environment.SetDefaultCamera(MarovaTest::LookAlong(eye, forward, up),
                                            MarovaTest::Perspective(1.0, 1.0, 1.0, 10000.0));
    }

    // Declared before the grid, so it is built first and destroyed last. The grid is given its
    // pointer and must not outlive it.
    InitializedEnvironment environment;
    ProjectedGrid grid;
};

} // namespace

TEST(ProjectedGridIntersectionTest, FlatWorldsMeetTheSeaLevelPlaneOfTheirUpAxis)
{
    World yUp(FLAT_YUP);
    Vector3 hit;
    ASSERT_TRUE(yUp.grid.GetIntersection(Vector3(10, 50, 20), Vector3(0, -1, 0), hit));
    ExpectNear(hit, Vector3(10, 0, 20), 1e-9);
    // Falls as fast as it moves sideways: from a height of 100 the unit vector covers 100 *
    // sqrt(2) and lands at x = 100.
    Vector3 slanted(1, -1, 0);
    slanted.Normalize();
    ASSERT_TRUE(yUp.grid.GetIntersection(Vector3(0, 100, 0), slanted, hit));
    ExpectNear(hit, Vector3(100, 0, 0), 1e-9);

    World zUp(FLAT_ZUP);
    ASSERT_TRUE(zUp.grid.GetIntersection(Vector3(3, 4, 10), Vector3(0, 0, -1), hit));
    ExpectNear(hit, Vector3(3, 4, 0), 1e-9);
    // Under water, looking up.
    ASSERT_TRUE(zUp.grid.GetIntersection(Vector3(3, 4, -10), Vector3(0, 0, 1), hit));
    ExpectNear(hit, Vector3(3, 4, 0), 1e-9);
}

TEST(ProjectedGridIntersectionTest, FlatRaysAwayFromParallelToOrShortOfThePlaneMiss)
{
    // Built before the short one, so its grid has taken its own ray length by the time the setting
    // is changed to 50.
    World world(FLAT_YUP);
    World shortRays(FLAT_YUP, {{"intersection-vector-length", "50"}});

    Vector3 hit(7, 7, 7);
    // Upwards from above the water never meets the plane, and the level ray below runs parallel to
    // it, where dividing by the slope would divide by zero.
    EXPECT_FALSE(world.grid.GetIntersection(Vector3(0, 10, 0), Vector3(0, 1, 0), hit));
    EXPECT_FALSE(world.grid.GetIntersection(Vector3(0, 10, 0), Vector3(1, 0, 0), hit));
    // The sea is 100 away and the ray reaches 50, so the line would meet the plane but the ray
    // does not. From a height of 40, further down, it does.
    EXPECT_FALSE(shortRays.grid.GetIntersection(Vector3(0, 100, 0), Vector3(0, -1, 0), hit));
    // A miss leaves the output as it was, in each of the three ways of missing tried above.
    ExpectNear(hit, Vector3(7, 7, 7), 0.0);
    EXPECT_TRUE(shortRays.grid.GetIntersection(Vector3(0, 40, 0), Vector3(0, -1, 0), hit));
}

TEST(ProjectedGridIntersectionTest, NoIntersectionWithoutEnvironment)
{
    // Never initialised, so it has no environment and no world shape. The query must answer false
    // before it asks for either.
    ProjectedGrid grid(false);
    Vector3 hit;
    EXPECT_FALSE(grid.GetIntersection(Vector3(0, 10, 0), Vector3(0, -1, 0), hit));
}

TEST(ProjectedGridIntersectionTest, SphereIsHitFromAboveAndFromInside)
{
    World world(SPHERICAL_ZUP);
    Vector3 hit;
    ASSERT_TRUE(world.grid.GetIntersection(Vector3(0, 0, kMeanRadius + 1000), Vector3(0, 0, -1), hit));
    ExpectNear(hit, Vector3(0, 0, kMeanRadius), 1e-6);

    // A slanted ray: from 1000 m above the equator towards a point 45 degrees
    // round, where |o + t u| = R gives the nearer root.
    const Vector3 origin(kMeanRadius + 1000, 0, 0);
    Vector3 direction(-1, 0, 1);
    direction.Normalize();
    // With a unit direction the roots of |o + t u| = R are b plus or minus the square root below.
    // The smaller one is where the ray enters, here about 1414 along it, and the larger one is the
    // far side of the globe.
    const double b = -direction.Dot(origin);
    const double t = b - std::sqrt(b * b - (origin.Dot(origin) - kMeanRadius * kMeanRadius));
    ASSERT_TRUE(world.grid.GetIntersection(origin, direction, hit));
    ExpectNear(hit, origin + direction * t, 1e-5);
    // Checks the hit without the root formula, so a slip in the expected value would not go
    // unnoticed.
    EXPECT_NEAR(hit.Length(), kMeanRadius, 1e-5);

    // Under water the segment leaves the sphere on its way up.
    ASSERT_TRUE(world.grid.GetIntersection(Vector3(0, 0, kMeanRadius - 10), Vector3(0, 0, 1), hit));
    ExpectNear(hit, Vector3(0, 0, kMeanRadius), 1e-6);
}

TEST(ProjectedGridIntersectionTest, RaysPassingBesideOrAwayFromTheSphereMiss)
{
    World world(SPHERICAL_YUP);
    Vector3 hit;
    // The ray passes the centre at a distance of two radii, so the equation has no real root.
    EXPECT_FALSE(world.grid.GetIntersection(Vector3(2 * kMeanRadius, 0, 0), Vector3(0, 0, -1), hit));
    EXPECT_FALSE(world.grid.GetIntersection(Vector3(0, kMeanRadius + 10, 0), Vector3(0, 1, 0), hit));
    // The same two rays again, since IntersectEllipsoid can be called directly and must refuse
    // them by itself.
    EXPECT_FALSE(world.grid.IntersectEllipsoid(Vector3(2 * kMeanRadius, 0, 0), Vector3(0, 0, -1), hit, 0));
    EXPECT_FALSE(world.grid.IntersectEllipsoid(Vector3(0, kMeanRadius + 10, 0), Vector3(0, 1, 0), hit, 0));
}

TEST(ProjectedGridIntersectionTest, Wgs84EllipsoidIsHitAtThePoleTheEquatorAndBetween)
{
    World zUp(WGS84_ZUP);
    Vector3 hit;
    // Pole and equator use different radii, so a grid that took the world for a sphere would be
    // wrong by kilometres at one of them.
    ASSERT_TRUE(zUp.grid.GetIntersection(Vector3(0, 0, kPolar + 100), Vector3(0, 0, -1), hit));
    ExpectNear(hit, Vector3(0, 0, kPolar), 1e-6);
    ASSERT_TRUE(zUp.grid.GetIntersection(Vector3(0, kEquatorial + 100, 0), Vector3(0, -1, 0), hit));
    ExpectNear(hit, Vector3(0, kEquatorial, 0), 1e-6);

    // Down the ellipsoid normal onto a point of known parametric latitude.
    const double u = 0.5;
    // With this latitude the point solves the ellipsoid equation by construction: the squared
    // cosine and sine add up to 1.
    const Vector3 surface(kEquatorial * std::cos(u), 0, kPolar * std::sin(u));
    // The normal is the gradient, each coordinate divided by its radius squared. Away from the
    // pole and the equator it does not point along the line to the centre.
    Vector3 normal(surface.x / (kEquatorial * kEquatorial), 0, surface.z / (kPolar * kPolar));
    normal.Normalize();
    // Starts 500 out along the normal and comes straight back, so the first point met must be the
    // one it started from.
    ASSERT_TRUE(zUp.grid.GetIntersection(surface + normal * 500.0, -normal, hit));
    ExpectNear(hit, surface, 1e-5);
    ASSERT_TRUE(zUp.grid.IntersectEllipsoid(surface + normal * 500.0, -normal, hit, 0));
    ExpectNear(hit, surface, 1e-5);

    World yUp(WGS84_YUP);
    // The polar axis is now y, so the polar radius moves there and z takes the equatorial one.
    ASSERT_TRUE(yUp.grid.GetIntersection(Vector3(0, kPolar + 100, 0), Vector3(0, -1, 0), hit));
    ExpectNear(hit, Vector3(0, kPolar, 0), 1e-6);
    ASSERT_TRUE(yUp.grid.GetIntersection(Vector3(0, 0, kEquatorial + 100), Vector3(0, 0, -1), hit));
    ExpectNear(hit, Vector3(0, 0, kEquatorial), 1e-6);
}

TEST(ProjectedGridIntersectionTest, EllipsoidRayFromInsideGivesTheSurfaceAboveAndAltitudeGrowsTheRadii)
{
    World world(WGS84_ZUP);
    Vector3 hit;
    // Towards the centre from below the surface: the crossing behind the
    // origin, i.e. the surface overhead.
    ASSERT_TRUE(world.grid.IntersectEllipsoid(Vector3(kEquatorial - 30, 0, 0), Vector3(-1, 0, 0), hit, 0));
    ExpectNear(hit, Vector3(kEquatorial, 0, 0), 1e-6);
    // Pointing away from the centre is no hit, inside or out.
    EXPECT_FALSE(world.grid.IntersectEllipsoid(Vector3(kEquatorial - 30, 0, 0), Vector3(1, 0, 0), hit, 0));

    // The last argument is an altitude added to both radii. At 100 the ray stops 100 above the
    // pole, and at -100 it goes on to 100 below it.
    ASSERT_TRUE(world.grid.IntersectEllipsoid(Vector3(0, 0, kPolar + 1000), Vector3(0, 0, -1), hit, 100));
    ExpectNear(hit, Vector3(0, 0, kPolar + 100), 1e-6);
    ASSERT_TRUE(world.grid.IntersectEllipsoid(Vector3(0, 0, kPolar + 1000), Vector3(0, 0, -1), hit, -100));
    ExpectNear(hit, Vector3(0, 0, kPolar - 100), 1e-6);
}

TEST(ProjectedGridIntersectionTest, EllipsoidSegmentTakesAnExtentAndReportsLineHitsOffTheSegment)
{
    World world(SPHERICAL_ZUP);
    const Vector3 start(0, 0, kMeanRadius + 100);
    Vector3 hit;
    // The second vector is the extent from the start, not the end point: from 100 above, -200 ends
    // 100 below the surface.
    ASSERT_TRUE(world.grid.IntersectEllipsoidSegment(start, Vector3(0, 0, -200), hit, 0));
    ExpectNear(hit, Vector3(0, 0, kMeanRadius), 1e-6);

    // Too short: the line's hit is still written.
    EXPECT_FALSE(world.grid.IntersectEllipsoidSegment(start, Vector3(0, 0, -50), hit, 0));
    ExpectNear(hit, Vector3(0, 0, kMeanRadius), 1e-6);

    // A line clear of the sphere leaves a zero hit.
    hit = Vector3(1, 2, 3);
    EXPECT_FALSE(world.grid.IntersectEllipsoidSegment(Vector3(2 * kMeanRadius, 0, 0), Vector3(0, 0, -1e7), hit, 0));
    ExpectNear(hit, Vector3(), 0.0);
}

TEST(ProjectedGridIntersectionTest, SurfaceSegmentNeedsFiniteEndsAndBringsGrownHitsBackToTheSea)
{
    World world(SPHERICAL_ZUP);
    // A w of 1 marks an ordinary point. A w of 0 is a direction with no place, and the two calls
    // below refuse it in either argument.
    const Vector4 start(0, 0, kMeanRadius + 1000, 1);
    const Vector4 down(0, 0, -2000, 1);
    Vector4 result;
    EXPECT_FALSE(world.grid.IntersectSurfaceSegment(Vector4(0, 0, kMeanRadius + 1000, 0), down, result, 0));
    EXPECT_FALSE(world.grid.IntersectSurfaceSegment(start, Vector4(0, 0, -2000, 0), result, 0));

    // Homogeneous points are divided by w first.
    ASSERT_TRUE(world.grid.IntersectSurfaceSegment(Vector4(0, 0, 2 * (kMeanRadius + 1000), 2), down, result, 0));
    ExpectNear(result.XYZ(), Vector3(0, 0, kMeanRadius), 1e-6);
    EXPECT_EQ(result.w, 1.0);

    // Straight down the normal, the grown hit drops back onto the sea.
    ASSERT_TRUE(world.grid.IntersectSurfaceSegment(start, down, result, 50));
    ExpectNear(result.XYZ(), Vector3(0, 0, kMeanRadius), 1e-6);
    // Both surfaces must be met: this one reaches the sea but not 50 below.
    EXPECT_FALSE(world.grid.IntersectSurfaceSegment(start, Vector4(0, 0, -1020, 1), result, -50));
    EXPECT_TRUE(world.grid.IntersectSurfaceSegment(start, Vector4(0, 0, -1020, 1), result, 0));
}

TEST(ProjectedGridIntersectionTest, PlaneSegmentAcceptsOnlyInteriorHitsAndProjectsOntoTheSea)
{
    World world(FLAT_ZUP);
    Vector4 result;
    // From height 100 with a drop of 200 the plane is met half way: x = 5 + 0.5 * 100 = 55, and y
    // does not change.
    ASSERT_TRUE(world.grid.IntersectPlaneSegment(Vector4(5, 6, 100, 1), Vector4(100, 0, -200, 1), result, 0));
    EXPECT_NEAR(result.x, 55, 1e-9);
    EXPECT_NEAR(result.y, 6, 1e-9);
    EXPECT_EQ(result.z, 0.0);
    EXPECT_EQ(result.w, 1.0);

    // Ends exactly on the plane are outside the open interval.
    EXPECT_FALSE(world.grid.IntersectPlaneSegment(Vector4(0, 0, 100, 1), Vector4(0, 0, -100, 1), result, 0));
    EXPECT_FALSE(world.grid.IntersectPlaneSegment(Vector4(0, 0, 100, 1), Vector4(100, 0, 0, 1), result, 0));
    EXPECT_FALSE(world.grid.IntersectPlaneSegment(Vector4(0, 0, 100, 1), Vector4(0, 0, 200, 1), result, 0));

    // At an altitude the crossing moves, and the result still lies on the sea.
    ASSERT_TRUE(world.grid.IntersectPlaneSegment(Vector4(0, 0, 100, 1), Vector4(0, 0, -1000, 1), result, 10));
    EXPECT_EQ(result.z, 0.0);
}

TEST(ProjectedGridIntersectionTest, SurfaceBelowCameraLooksDownTheUpAxisWithinTheAboveWaterLength)
{
    World world(FLAT_YUP);
    // A null camera is answered with false; the default camera is not used in its place, unlike in
    // Ocean::IsCameraAboveWater.
    EXPECT_FALSE(world.grid.IsSurfaceBelowCamera(nullptr));
    // The camera looks level and still gets true, because the ray follows the world's down
    // direction and not the view.
    EXPECT_TRUE(world.grid.IsSurfaceBelowCamera(world.CameraAt(Vector3(0, 30, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
    EXPECT_FALSE(world.grid.IsSurfaceBelowCamera(world.CameraAt(Vector3(0, -30, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
    // The water is below, but 200000 away, farther than the ray reaches. Thus false does not by
    // itself mean that the camera is under water.
    EXPECT_FALSE(world.grid.IsSurfaceBelowCamera(world.CameraAt(Vector3(0, 2e5, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));

    World round(SPHERICAL_YUP);
    // On a round world down is towards the centre. 30 above and 30 below the sphere give opposite
    // answers, as on the flat one.
    EXPECT_TRUE(round.grid.IsSurfaceBelowCamera(
        round.CameraAt(Vector3(0, kMeanRadius + 30, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
    EXPECT_FALSE(round.grid.IsSurfaceBelowCamera(
        round.CameraAt(Vector3(0, kMeanRadius - 30, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
}
