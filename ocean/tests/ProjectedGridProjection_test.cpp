// Local frames, horizon, projector and mesh placement of the projected grid,
// checked against hand-derived values for known cameras.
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

const double kPi = 3.14159265358979323846;
const double kEquatorial = 6378137.0;
const double kPolar = 6356752.3142;
const double kMeanRadius = 6371009.0;
const double kFar = 10000.0;

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Matrix4& actual, const Matrix4& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.elem[i][j], expected.elem[i][j], tolerance) << i << "," << j;
}

Vector3 Column(const Matrix3& m, int j) { return Vector3(m.elem[0][j], m.elem[1][j], m.elem[2][j]); }

// A grid on a world of the given shape, with cameras of a 90-degree square
// view from 1 to 10000 units.
class World {
public:
    // Settings go into the configuration the environment loaded, ahead of
    // the grid reading it.
    explicit World(CoordinateSystem coordinates,
                   std::initializer_list<std::pair<const char*, const char*>> settings = {})
        : environment(coordinates), grid(false)
    {
        for (const auto& setting : settings) Configuration::Set(setting.first, setting.second);
        grid.Initialize(environment.Get(), PHILLIPS, 16, 16);
    }

    Camera* CameraAt(const Vector3& eye, const Vector3& forward, const Vector3& up, bool reversedDepth = false)
    {
        const Matrix4 projection = reversedDepth ? MarovaTest::ReversedPerspective(kPi / 2, 1.0, 1.0, kFar)
                                                 : MarovaTest::Perspective(kPi / 2, 1.0, 1.0, kFar);
        return environment.SetDefaultCamera(MarovaTest::LookAlong(eye, forward, up), projection);
    }

    // Where a grid vertex lands: through the projector onto the screen, then
    // from the camera through that screen point onto the sea.
    bool GridVertexOnSea(const Matrix4& projector, const Camera* camera, double gx, double gy, Vector3& hit) const
    {
        const Vector4 screen = Vector4(gx, gy, 0, 1).MultiplyMatrix(projector);
        Matrix4 inverse;
        camera->GetModelviewMatrix().Multiply(camera->GetProjectionMatrix()).Inverse(inverse, 1e-12);
        const Vector4 far = Vector4(screen.x / screen.w, screen.y / screen.w, 1, 1).MultiplyMatrix(inverse);
        Vector3 direction = far.XYZ() / far.w - camera->GetPosition();
        direction.Normalize();
        return grid.GetIntersection(camera->GetPosition(), direction, hit);
    }

    InitializedEnvironment environment;
    ProjectedGrid grid;
};

} // namespace

// --- Local frames -----------------------------------------------------------

TEST(ProjectedGridFrameTest, NorthAndEastAtTheEquatorAndOnThePolarAxis)
{
    World world(SPHERICAL_ZUP);
    Vector3 pole, north, east;
    world.grid.ComputeNorthEast(Vector3(5, 0, 0), pole, north, east);
    ExpectNear(pole, Vector3(0, 0, 1), 0.0);
    ExpectNear(east, Vector3(0, 1, 0), 1e-15);
    ExpectNear(north, Vector3(0, 0, 1), 1e-15);

    // On the axis the pole is replaced by (1, 0, 0).
    world.grid.ComputeNorthEast(Vector3(0, 0, 3), pole, north, east);
    ExpectNear(pole, Vector3(1, 0, 0), 0.0);
    ExpectNear(east, Vector3(0, -1, 0), 1e-15);
    ExpectNear(north, Vector3(1, 0, 0), 1e-15);
}

TEST(ProjectedGridFrameTest, FlatWorldsAndMissingCamerasGetTheFixedBasis)
{
    Matrix3 basis, inverse;
    World zUp(FLAT_ZUP);
    zUp.grid.ComputeBasis(basis, inverse, zUp.CameraAt(Vector3(5, 5, 5), Vector3(1, 0, 0), Vector3(0, 0, 1)));
    ExpectNear(Column(basis, 0), Vector3(1, 0, 0), 0.0);
    ExpectNear(Column(basis, 1), Vector3(0, 1, 0), 0.0);
    ExpectNear(Column(basis, 2), Vector3(0, 0, 1), 0.0);

    for (CoordinateSystem yUpSystem : {FLAT_YUP, SPHERICAL_YUP}) {
        World yUp(yUpSystem);
        yUp.grid.ComputeBasis(basis, inverse, yUpSystem == FLAT_YUP ? yUp.environment->GetDefaultCamera() : nullptr);
        // East x, north -z, up y.
        ExpectNear(Column(basis, 0), Vector3(1, 0, 0), 0.0);
        ExpectNear(Column(basis, 1), Vector3(0, 0, -1), 0.0);
        ExpectNear(Column(basis, 2), Vector3(0, 1, 0), 0.0);
        ExpectNear(Column(inverse, 1), Vector3(0, 0, 1), 0.0);
        Matrix3 flat;
        yUp.grid.ComputeFlatBasis(flat);
        ExpectNear(Column(flat, 1), Vector3(0, 0, -1), 0.0);
    }
}

TEST(ProjectedGridFrameTest, RoundBasisUsesTheEllipsoidNormalNotThePositionDirection)
{
    World world(WGS84_ZUP);
    const double d = kEquatorial + 1000;
    const Vector3 position(d * std::cos(kPi / 4), 0, d * std::sin(kPi / 4));
    Camera* camera = world.CameraAt(position, Vector3(0, 1, 0), position);

    Matrix3 basis, inverse;
    world.grid.ComputeBasis(basis, inverse, camera);
    Vector3 up(position.x / (kEquatorial * kEquatorial), 0, position.z / (kPolar * kPolar));
    up.Normalize();
    ExpectNear(Column(basis, 2), up, 1e-12);
    ExpectNear(Column(basis, 0), Vector3(0, 1, 0), 1e-12);
    ExpectNear(Column(basis, 1), Vector3(-up.z, 0, up.x), 1e-12);
    // The geodetic normal is steeper than the geocentric direction.
    EXPECT_GT(up.z, std::sin(kPi / 4));

    Matrix3 alone;
    world.grid.ComputeInverseBasis(alone, camera);
    ExpectNear(Column(alone, 0), Column(inverse, 0), 0.0);
    world.grid.ComputeBasisMatrix(alone, camera);
    ExpectNear(Column(alone, 2), Column(basis, 2), 0.0);
}

TEST(ProjectedGridFrameTest, BasisStaysARotationForACameraOnThePolarAxis)
{
    World world(WGS84_ZUP);
    Camera* camera = world.CameraAt(Vector3(0, 0, kPolar + 100), Vector3(1, 0, 0), Vector3(0, 0, 1));
    Matrix3 basis, inverse;
    world.grid.ComputeBasis(basis, inverse, camera);
    ExpectNear(Column(basis, 0), Vector3(0, -1, 0), 1e-15);
    ExpectNear(Column(basis, 1), Vector3(1, 0, 0), 1e-15);
    ExpectNear(Column(basis, 2), Vector3(0, 0, 1), 1e-15);
}

// --- Horizon ------------------------------------------------------------------

TEST(ProjectedGridHorizonTest, LevelCameraAtKnownAltitudeSeesTheHorizonJustBelowTheCentre)
{
    World world(FLAT_YUP);
    Camera* camera = world.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Vector3 offset;
    double angle = 1;
    ASSERT_TRUE(world.grid.ComputeHorizon(offset, angle, camera));
    // On the far plane the sea meets the side edges 10 units below the eye,
    // at -10/10000 on screen; the offset moves 0.001 further, away from the sky.
    EXPECT_NEAR(angle, 0.0, 1e-12);
    ExpectNear(offset, Vector3(0, -0.002, 0), 1e-9);
}

TEST(ProjectedGridHorizonTest, RolledCameraGivesTheRollAsHorizonAngle)
{
    World world(FLAT_YUP);
    const double roll = 0.3;
    Camera* camera = world.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(-std::sin(roll), std::cos(roll), 0));
    Vector3 offset;
    double angle = 0;
    ASSERT_TRUE(world.grid.ComputeHorizon(offset, angle, camera));
    EXPECT_NEAR(angle, roll, 1e-9);
    // The horizon still passes just below the centre of the screen.
    EXPECT_LT(offset.y, -0.001);
    EXPECT_GT(offset.y, -0.003);
    EXPECT_LT(std::fabs(offset.x), 0.001);
    EXPECT_EQ(offset.z, 0.0);
}

TEST(ProjectedGridHorizonTest, NoHorizonWhenLookingStraightDownOrWhollyBelowIt)
{
    World world(FLAT_YUP);
    Vector3 offset;
    double angle = 0;
    EXPECT_FALSE(world.grid.ComputeHorizon(
        offset, angle, world.CameraAt(Vector3(0, 100, 0), Vector3(0, -1, 0), Vector3(0, 0, -1))));
    // Pitched 60 degrees down with a 90-degree view: the top edge looks 15
    // degrees below the horizon.
    EXPECT_FALSE(world.grid.ComputeHorizon(
        offset, angle,
        world.CameraAt(Vector3(0, 10, 0), Vector3(0, -std::sin(kPi / 3), -std::cos(kPi / 3)), Vector3(0, 1, 0))));
    EXPECT_FALSE(world.grid.ComputeHorizon(offset, angle, nullptr));
}

TEST(ProjectedGridHorizonTest, ReversedDepthSearchesTheFarPlaneAtDepthZero)
{
    // Reversed depth without the clip settings: depth 1 is the near plane,
    // one unit from the eye, which the sea 10 units below never crosses.
    World unaware(FLAT_YUP);
    Vector3 offset;
    double angle = 0;
    EXPECT_FALSE(unaware.grid.ComputeHorizon(
        offset, angle, unaware.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(0, 1, 0), true)));

    World reversed(FLAT_YUP, {{"opengl-near-clip", "1"}, {"opengl-far-clip", "0"}});
    ASSERT_TRUE(reversed.grid.ComputeHorizon(
        offset, angle, reversed.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(0, 1, 0), true)));
    EXPECT_NEAR(angle, 0.0, 1e-12);
    ExpectNear(offset, Vector3(0, -0.002, 0), 1e-9);
}

TEST(ProjectedGridHorizonTest, RoundWorldHorizonFromAboveTheEquator)
{
    World world(SPHERICAL_ZUP);
    // Level with the sea, 10 m up, looking north.
    Camera* camera = world.CameraAt(Vector3(kMeanRadius + 10, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    Vector3 offset;
    double angle = 1;
    ASSERT_TRUE(world.grid.ComputeHorizon(offset, angle, camera));
    EXPECT_NEAR(angle, 0.0, 1e-9);
    // The curved sea drops away, so the far-plane crossing lies lower than on
    // a flat world.
    EXPECT_LT(offset.y, -0.002);
    EXPECT_GT(offset.y, -0.01);
}

// --- Projector matrix ---------------------------------------------------------

TEST(ProjectedGridProjectorTest, LevelCameraGetsTheScreenAndTheRowsUpToTheHorizon)
{
    World world(FLAT_YUP);
    Camera* camera = world.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    Matrix4 projector;
    ProjectedGrid::GridRows rows;
    world.grid.ComputeProjectorMatrix(projector, camera, &rows);

    // Calm water needs no margin and the horizon is level: the grid is the
    // screen. Its sea rows end a horizon offset (0.001) past the horizon,
    // which a level eye sees through the centre.
    ExpectNear(projector, Matrix4(), 1e-9);
    EXPECT_EQ(rows.low, -1.0);
    EXPECT_NEAR(rows.high, 0.001, 1e-9);

    // The bottom grid corners land on the sea where the eye sees those screen
    // corners (a 90-degree view: direction (x, -1, -1)); the top ones are sky.
    for (double gx : {-1.0, 1.0}) {
        Vector3 hit;
        ASSERT_TRUE(world.GridVertexOnSea(projector, camera, gx, -1, hit));
        ExpectNear(hit, Vector3(10 * gx, 0, -10), 1e-6);
        EXPECT_FALSE(world.GridVertexOnSea(projector, camera, gx, 1, hit));
    }
}

// The rows left out are those past the horizon, on whichever side of it the
// surface lies: views pitched, rolled and from under the sea.
TEST(ProjectedGridProjectorTest, SeaRowsEndJustPastTheHorizon)
{
    struct View {
        double height, pitch, roll; // units, radians
    };
    for (const View& v : {View{10, 0.0, 0.0}, View{200, -0.3, 0.0}, View{50, 0.2, 0.4}, View{-10, 0.1, -0.3},
                          View{-30, 0.0, 0.0}}) {
        World world(FLAT_YUP);
        const Vector3 forward(0, std::sin(v.pitch), -std::cos(v.pitch));
        const Vector3 level(0, std::cos(v.pitch), std::sin(v.pitch));
        Camera* camera = world.CameraAt(Vector3(0, v.height, 0), forward,
                                        level * std::cos(v.roll) + Vector3(-std::sin(v.roll), 0, 0));
        Matrix4 projector;
        ProjectedGrid::GridRows rows;
        world.grid.ComputeProjectorMatrix(projector, camera, &rows);
        SCOPED_TRACE(testing::Message() << "height " << v.height << ", pitch " << v.pitch << ", roll " << v.roll);

        // One edge of the grid stays, the other comes in to the horizon.
        const bool below = v.height > 0;
        EXPECT_EQ(below ? rows.low : rows.high, below ? -1.0 : 1.0);
        const double edge = below ? rows.high : rows.low;
        ASSERT_LT(std::fabs(edge), 1.0);
        const double inward = below ? -1.0 : 1.0;
        for (double gx : {-1.0, 0.0, 1.0}) {
            Vector3 hit;
            EXPECT_TRUE(world.GridVertexOnSea(projector, camera, gx, edge + 0.01 * inward, hit)) << gx;
            EXPECT_FALSE(world.GridVertexOnSea(projector, camera, gx, edge - 0.002 * inward, hit)) << gx;
        }
    }
}

// A round sea's horizon curves on screen: every row stays.
TEST(ProjectedGridProjectorTest, RoundWorldsKeepEveryRow)
{
    World world(SPHERICAL_ZUP);
    Camera* camera = world.CameraAt(Vector3(kMeanRadius + 10, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    Matrix4 projector;
    ProjectedGrid::GridRows rows;
    rows.low = rows.high = 0.5;
    world.grid.ComputeProjectorMatrix(projector, camera, &rows);
    EXPECT_EQ(rows.low, -1.0);
    EXPECT_EQ(rows.high, 1.0);
}

TEST(ProjectedGridProjectorTest, CameraLookingAtTheSkyGetsNoSurface)
{
    World world(FLAT_YUP, {{"max-allowable-displacement", "0.25"}});
    Camera* camera = world.CameraAt(Vector3(0, 10, 0), Vector3(0, std::sin(1.4), -std::cos(1.4)), Vector3(0, 1, 0));
    Matrix4 projector;
    world.grid.ComputeProjectorMatrix(projector, 2.0, camera);

    // No corner reaches the sea: the full allowed displacement, no offset.
    ExpectNear(projector, Matrix4(1.25, 0, 0, 0, 0, 1.25, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 1e-12);
    Vector3 hit;
    for (double gx = -1; gx <= 1; gx += 0.5)
        for (double gy = -1; gy <= 1; gy += 0.5) EXPECT_FALSE(world.GridVertexOnSea(projector, camera, gx, gy, hit));
}

TEST(ProjectedGridProjectorTest, WithoutAHorizonTheCameraRollTurnsTheGrid)
{
    World world(FLAT_YUP);
    // 60 degrees down, rolled by 0.4 about the view direction.
    const double roll = 0.4;
    const Vector3 forward(0, -std::sin(kPi / 3), -std::cos(kPi / 3));
    const Vector3 level(0, std::cos(kPi / 3), -std::sin(kPi / 3));
    Camera* camera = world.CameraAt(Vector3(0, 10, 0), forward, level * std::cos(roll) + Vector3(std::sin(roll), 0, 0));
    Matrix4 projector;
    world.grid.ComputeProjectorMatrix(projector, 0.0, camera);

    // The camera's right axis rises by -sin(roll) cos(60 degrees); the
    // turned grid reaches the screen's corners.
    const double a = std::asin(-0.5 * std::sin(roll));
    const double s = std::cos(a) + std::fabs(std::sin(a));
    ExpectNear(projector,
               Matrix4(s * std::cos(a), -s * std::sin(a), 0, 0, s * std::sin(a), s * std::cos(a), 0, 0, 0, 0, 1, 0, 0,
                       0, 0, 1),
               1e-9);
}

TEST(ProjectedGridProjectorTest, WavesWidenTheGridUpToTheAllowedDisplacement)
{
    World world(FLAT_YUP);
    Camera* camera = world.CameraAt(Vector3(0, 100, 0), Vector3(0, -1, 0), Vector3(0, 0, -1));
    Matrix4 calm, rough, huge;
    world.grid.ComputeProjectorMatrix(calm, 0.0, camera);
    world.grid.ComputeProjectorMatrix(rough, 2.0, camera);
    world.grid.ComputeProjectorMatrix(huge, 1e6, camera);
    // Straight down: no horizon and no roll, so calm water needs no more
    // than the screen.
    ExpectNear(calm, Matrix4(), 1e-12);
    EXPECT_GT(rough.elem[0][0], 1.0);
    EXPECT_LT(rough.elem[0][0], huge.elem[0][0]);
    EXPECT_LE(huge.elem[0][0], 2.5 + 1e-12);
}

TEST(ProjectedGridProjectorTest, IdentityWithoutEnvironmentOrCamera)
{
    ProjectedGrid bare(false);
    Matrix4 projector(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
    bare.ComputeProjectorMatrix(projector, 1.0, nullptr);
    EXPECT_EQ(projector, Matrix4());

    World world(FLAT_YUP);
    projector.elem[0][0] = 3;
    world.grid.ComputeProjectorMatrix(projector, 1.0, nullptr);
    EXPECT_EQ(projector, Matrix4());
}

// --- Mesh -----------------------------------------------------------------------

TEST(ProjectedGridMeshTest, FlatMeshSnapsToWholeTilesOfTheGridsOwnTileSize)
{
    // Without "fft-grid-size-x" the grid's tile is 512 m (the water model's
    // default is 1024).
    World zUp(FLAT_ZUP);
    EXPECT_EQ(zUp.grid.GetFFTTileSizeX(), 512.0f);
    Matrix4 mesh;
    zUp.grid.ComputeMeshMatrix(mesh, zUp.CameraAt(Vector3(1300, -700, 50), Vector3(1, 0, 0), Vector3(0, 0, 1)));
    ExpectNear(mesh, Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1024, -1024, 0, 1), 0.0);

    // A hair below zero counts as zero rather than a whole tile down.
    zUp.grid.ComputeMeshMatrix(mesh, zUp.CameraAt(Vector3(-1e-6, 10, 50), Vector3(1, 0, 0), Vector3(0, 0, 1)));
    EXPECT_NEAR(mesh.elem[3][0], 0.0, 1e-9);

    // Y up: mesh east, north and up map to x, -z and y.
    World yUp(FLAT_YUP);
    yUp.grid.ComputeMeshMatrix(mesh, yUp.CameraAt(Vector3(1300, 50, 700), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    ExpectNear(mesh, Matrix4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1024, 0, 1024, 1), 0.0);
}

TEST(ProjectedGridMeshTest, ConfiguredTileSizeSetsTheSnap)
{
    World world(FLAT_ZUP, {{"fft-grid-size-x", "1000"}, {"fft-grid-size-y", "300"}});
    Matrix4 mesh;
    world.grid.ComputeMeshMatrix(mesh, world.CameraAt(Vector3(2500, 700, 50), Vector3(1, 0, 0), Vector3(0, 0, 1)));
    EXPECT_NEAR(mesh.elem[3][0], 2000.0, 1e-9);
    EXPECT_NEAR(mesh.elem[3][1], 600.0, 1e-9);
}

TEST(ProjectedGridMeshTest, RoundMeshSitsUnderTheCameraInCameraRelativeCoordinates)
{
    World world(SPHERICAL_ZUP);
    Camera* camera = world.CameraAt(Vector3(kMeanRadius + 100, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0));
    Matrix4 mesh;
    world.grid.ComputeMeshMatrix(mesh, camera);
    // East (0,1,0), north (0,0,1), up (1,0,0). The reference location folds
    // y and z to 50000, and 50000 mod 512 = 336 along east and north.
    ExpectNear(mesh, Matrix4(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -100, -336, -336, 1), 1e-6);
}

TEST(ProjectedGridMeshTest, MeshIsUsedOnlyWhenEnabledAndBelowTheSwitchAltitude)
{
    World off(FLAT_YUP);
    EXPECT_FALSE(off.grid.UseMesh(off.CameraAt(Vector3(0, 10, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));

    World flat(FLAT_YUP, {{"use-mesh", "yes"}});
    EXPECT_FALSE(flat.grid.UseMesh(nullptr));
    EXPECT_TRUE(flat.grid.UseMesh(flat.CameraAt(Vector3(0, 999, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
    EXPECT_FALSE(flat.grid.UseMesh(flat.CameraAt(Vector3(0, 1001, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));
    EXPECT_TRUE(flat.grid.UseMesh(flat.CameraAt(Vector3(0, -50, 0), Vector3(0, 0, -1), Vector3(0, 1, 0))));

    World round(WGS84_ZUP, {{"use-mesh", "yes"}});
    EXPECT_TRUE(round.grid.UseMesh(round.CameraAt(Vector3(0, 0, kPolar + 500), Vector3(1, 0, 0), Vector3(0, 0, 1))));
    EXPECT_FALSE(round.grid.UseMesh(round.CameraAt(Vector3(0, 0, kPolar + 1500), Vector3(1, 0, 0), Vector3(0, 0, 1))));
    // Under water the distance to the surface counts.
    EXPECT_FALSE(round.grid.UseMesh(round.CameraAt(Vector3(0, 0, kPolar - 1500), Vector3(1, 0, 0), Vector3(0, 0, 1))));
}
