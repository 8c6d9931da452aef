// Decal volumes, decals and the decal manager's lists; the rotation about up
// and the matrices the renderers draw a decal's box with.
#include <Marova/Camera.h>
#include <Marova/Configuration.h>
#include <Marova/Decal.h>
#include <Marova/DecalVolume.h>

#include "decals/AxisRotation.h"
#include "decals/DecalDrawParameters.h"
#include "decals/DecalManager.h"
#include "support/InitializedEnvironment.h"
#include "support/ViewMatrices.h"

#include "base/SurfaceFog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace Marova;

namespace {

class TestDecal : public Decal {
public:
    using Decal::Decal;
    bool CreateBuffers() override { return true; }
    bool Draw(bool, Stream*) override { return true; }
};

class TestDecalManager : public DecalManager {
public:
    using DecalManager::DecalManager;
    Decal* CreateDecal(std::uint64_t texture, double size) override
    {
        return new TestDecal(environment_, texture, size);
    }
    void Draw(std::uint64_t, Stream*, Camera*) override {}
    bool HasVisibleDecals(Stream*, Camera*) override { return false; }
    bool UpdateVisibleDecals(Stream*, Camera*) override { return false; }
    bool Initialize(Stream*) override { return true; }
    std::uint64_t GetShader(Stream*, Camera*) override { return 0; }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(DecalVolume, NewVolumeIsAllZero)
{
    const DecalVolume volume;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(volume.halfExtents[i], 0.0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(volume.axisMatrix.elem[i][j], 0.0);
    }
}

TEST(DecalVolume, SetAxesStoresLengthsAndUnitAxes)
{
    DecalVolume volume;
    volume.SetAxes(Vector3(1, 2, 3), Vector3(4, 0, 0), Vector3(0, 0, 2), Vector3(0, 0, 0));
    ExpectNear(volume.center, Vector3(1, 2, 3));
    EXPECT_DOUBLE_EQ(volume.halfExtents[0], 4.0);
    EXPECT_DOUBLE_EQ(volume.halfExtents[1], 2.0);
    EXPECT_DOUBLE_EQ(volume.halfExtents[2], 0.0);
    ExpectNear(volume.axes[0], Vector3(1, 0, 0));
    ExpectNear(volume.axes[1], Vector3(0, 0, 1));
    ExpectNear(volume.axes[2], Vector3(0, 0, 0));   // a zero axis stays zero
    // Columns are the axes.
    EXPECT_EQ(volume.axisMatrix.elem[2][1], 1.0);
    EXPECT_EQ(volume.axisMatrix.elem[0][0], 1.0);
}

TEST(DecalVolume, ContainsFacesAndTolerance)
{
    // A box rotated 90 degrees about z: axis 0 along y (half 2), axis 1
    // along z (half 1), axis 2 along -x (half 3).
    DecalVolume volume;
    volume.SetAxes(Vector3(10, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 1), Vector3(-3, 0, 0));
    struct Case {
        Vector3 point;
        double tolerance;
        bool inside;
    } cases[] = {
        {Vector3(10, 0, 0), 0.0, true},      // centre
        {Vector3(10, 2, 0), 0.0, true},      // on a face
        {Vector3(13, -2, -1), 0.0, true},    // on a corner
        {Vector3(10, 2.01, 0), 0.0, false},
        {Vector3(10, 2.01, 0), 0.02, true},  // within the tolerance
        {Vector3(13.5, 0, 0), 0.4, false},
        {Vector3(13.5, 0, 0), 0.5, true},
        {Vector3(10, 0, 1.5), 0.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume.Contains(c.point, c.tolerance), c.inside)
            << c.point.x << "," << c.point.y << "," << c.point.z << " tol " << c.tolerance;
}

TEST(DecalVolume, CornersScaleOnlyTheHorizontalAxes)
{
    DecalVolume volume;
    volume.SetAxes(Vector3(100, 100, 100), Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4));
    float corners[8][4];
    DecalVolume::GetCorners(corners, volume, 0.5);
    const float expected[8][3] = {{-1, -3, -2}, {1, -3, -2}, {1, 3, -2}, {-1, 3, -2},
                                  {-1, -3, 2},  {1, -3, 2},  {1, 3, 2},  {-1, 3, 2}};
    for (int k = 0; k < 8; ++k) {
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(corners[k][i], expected[k][i]) << "corner " << k;
        EXPECT_EQ(corners[k][3], 1.0f);
    }
}

class DecalFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(environment.GetInitializeResult(), SUCCEEDED);
        // Eye 50 units above the sea looking north and down.
        environment.SetDefaultCamera(MarovaTest::LookAlong(Vector3(0, 0, 50), Vector3(0, 1, -0.5), Vector3(0, 0, 1)),
                                     MarovaTest::Perspective(1.0, 1.0, 1.0, 10000.0));
        camera = environment->GetDefaultCamera();
    }

    MarovaTest::InitializedEnvironment environment{FLAT_ZUP};
    Camera* camera = nullptr;
};

TEST_F(DecalFixture, FootprintFollowsPositionSizeAndHeight)
{
    TestDecal decal(environment.Get(), 7, 20.0);
    EXPECT_EQ(decal.GetVolumeHeight(), 15.0);
    decal.SetPosition(Vector3(5, 6, 0));
    const DecalVolume& footprint = decal.GetFootprintVolume();
    ExpectNear(footprint.center, Vector3(5, 6, 0));
    EXPECT_DOUBLE_EQ(footprint.halfExtents[0], 10.0);   // east
    EXPECT_DOUBLE_EQ(footprint.halfExtents[1], 7.5);    // up
    EXPECT_DOUBLE_EQ(footprint.halfExtents[2], 10.0);   // north
    ExpectNear(footprint.axes[1], Vector3(0, 0, 1));
}

TEST_F(DecalFixture, DecalMatrixMapsTheBoxToTheUnitCube)
{
    TestDecal decal(environment.Get(), 1, 20.0);
    decal.SetPosition(Vector3(100, 200, 0));
    decal.SetScale(2.0f, 1.0f);
    Matrix4 m;
    const Vector3 reference(90, 180, 5);
    decal.GetDecalMatrix(m, reference);
    auto toDecal = [&](const Vector3& world) {
        const Vector3 r = world - reference;
        return Vector4(r, 1.0).MultiplyMatrix(m);
    };
    // The centre maps to 0; the east edge of the scaled footprint to x = 1,
    // the north edge to y = 1, the top of the box to z = -1.
    const Vector4 centre = toDecal(Vector3(100, 200, 0));
    EXPECT_NEAR(centre.x, 0.0, 1e-12);
    EXPECT_NEAR(centre.y, 0.0, 1e-12);
    EXPECT_NEAR(centre.z, 0.0, 1e-12);
    EXPECT_NEAR(toDecal(Vector3(120, 200, 0)).x, 1.0, 1e-12);
    EXPECT_NEAR(toDecal(Vector3(100, 210, 0)).y, 1.0, 1e-12);
    EXPECT_NEAR(toDecal(Vector3(100, 200, 7.5)).z, 1.0, 1e-12);
}

TEST_F(DecalFixture, ManagerListsAddAndRemoveEveryEntry)
{
    TestDecalManager manager(environment.Get());
    EXPECT_FLOAT_EQ(manager.GetDepthOffset(), -0.001f);
    TestDecal a(environment.Get(), 1, 10.0), b(environment.Get(), 2, 10.0);
    manager.AddDecal(&a);
    manager.AddDecal(&b);
    manager.AddDecal(&a);
    ASSERT_EQ(manager.GetDecals().size(), 3u);
    EXPECT_EQ(manager.GetDecals()[1], &b);
    manager.RemoveDecal(&a);
    ASSERT_EQ(manager.GetDecals().size(), 1u);
    EXPECT_EQ(manager.GetDecals()[0], &b);
}

TEST_F(DecalFixture, CollectVisibleDecalsSkipsTransparentAndCulled)
{
    TestDecalManager manager(environment.Get());
    TestDecal ahead(environment.Get(), 1, 10.0), transparent(environment.Get(), 2, 10.0),
        behind(environment.Get(), 3, 10.0);
    ahead.SetPosition(Vector3(0, 100, 0));
    transparent.SetPosition(Vector3(0, 100, 0));
    transparent.SetAlpha(0.0f);
    behind.SetPosition(Vector3(0, -500, 0));
    for (Decal* decal : {static_cast<Decal*>(&ahead), static_cast<Decal*>(&transparent), static_cast<Decal*>(&behind)})
        manager.AddDecal(decal);

    DecalManager::DecalList visible;
    manager.CollectVisibleDecals(visible, camera);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0], &ahead);

    // Without rotation or scaling the visible volume is the footprint.
    const DecalVolume& seen = ahead.GetVisibleVolume();
    const DecalVolume& footprint = ahead.GetFootprintVolume();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen.halfExtents[i], footprint.halfExtents[i]);
        ExpectNear(seen.axes[i], footprint.axes[i]);
    }

    DecalManager::DecalList none;
    manager.CollectVisibleDecals(none, nullptr);
    EXPECT_TRUE(none.empty());
}

TEST_F(DecalFixture, RotationAndScaleShapeTheVisibleVolume)
{
    TestDecalManager manager(environment.Get());
    TestDecal decal(environment.Get(), 1, 10.0);
    decal.SetPosition(Vector3(0, 100, 0));
    decal.SetScale(3.0f, 2.0f);
    decal.SetRotation(std::acos(-1.0) / 2.0);
    manager.AddDecal(&decal);
    DecalManager::DecalList visible;
    manager.CollectVisibleDecals(visible, camera);
    ASSERT_EQ(visible.size(), 1u);
    const DecalVolume& seen = decal.GetVisibleVolume();
    EXPECT_DOUBLE_EQ(seen.halfExtents[0], 15.0);
    EXPECT_DOUBLE_EQ(seen.halfExtents[2], 10.0);
    // A quarter turn about up (z) takes east to a horizontal axis at right
    // angles to it; up stays up.
    EXPECT_NEAR(std::fabs(seen.axes[0].y), 1.0, 1e-12);
    ExpectNear(seen.axes[1], Vector3(0, 0, 1), 1e-12);
    // The box test follows the rotated axes: 14 units along y is inside the
    // 15-unit half-extent, 14 units along x is outside the 10-unit one.
    EXPECT_TRUE(seen.Contains(Vector3(0, 114, 0), 0.0));
    EXPECT_FALSE(seen.Contains(Vector3(14, 100, 0), 0.0));
}

TEST_F(DecalFixture, LocalBasisAndNearClip)
{
    TestDecalManager manager(environment.Get());
    Matrix4 basis;
    manager.ComputeLocalBasis(basis, nullptr);
    EXPECT_TRUE(basis == Matrix4());

    manager.ComputeLocalBasis(basis, camera);
    const Vector3 up = camera->GetUpVector();
    const Vector3 east = camera->GetEastVector();
    EXPECT_NEAR(basis.elem[0][0], east.x, 1e-12);
    EXPECT_NEAR(basis.elem[1][2], up.z, 1e-12);
    const Vector3 third = -(up.Cross(east));
    EXPECT_NEAR(basis.elem[2][1], third.y, 1e-12);
    EXPECT_EQ(basis.elem[3][3], 1.0);

    // Rows 2 and 3 summed and normalised as a plane; minus its distance.
    Matrix4 projection(1, 0, 0, 0,
                       0, 1, 0, 0,
                       0, 0, 3, -4,
                       0, 0, 1, -2);
    EXPECT_NEAR(manager.GetNearClipDistance(projection), 6.0 / 4.0, 1e-12);
}

TEST(AxisRotation, TurnsRowVectorsAboutTheAxis)
{
    struct Case {
        double angle;
        double rows[3][3];
    } cases[] = {
        {0.0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {std::acos(-1.0) / 2.0, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
    };
    for (const Case& c : cases) {
        const Matrix3 rotation = RotationAboutAxis(Vector3(0, 1, 0), c.angle);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(rotation.elem[r][k], c.rows[r][k], 1e-15) << c.angle;
    }
    // A quarter turn about y takes x (east) to -z: v x R.
    ExpectNear(Vector3(1, 0, 0).MultiplyMatrix(RotationAboutAxis(Vector3(0, 1, 0), std::acos(-1.0) / 2.0)),
               Vector3(0, 0, 1), 1e-15);
}

// The box the renderers draw must stand where the decal is: each corner of
// the box buffers' footprint, taken through the box matrix, lands on the
// corner of the decal's visible volume (stretched along the local east and
// north, turned about up), which the decal matrix maps onto the unit box.
// On a round Z-up world at 0.5 rad of latitude and longitude the local frame
// is turned against the world's axes, and stretching along the world's axes
// instead (B S B^-1) would shear the box off the decal.
TEST(DecalDrawParameters, TheBoxLandsOnTheDecalAlsoInATurnedBasis)
{
    struct World {
        const char* name;
        CoordinateSystem system;
        Vector3 foot;
    };
    const double r = 6371009.0;  // the round world's default radius
    const World worlds[] = {
        {"flat, Y up", FLAT_YUP, Vector3(30, 0, -40)},
        {"round, Z up, turned 0.5 rad", SPHERICAL_ZUP,
         Vector3(std::cos(0.5) * std::cos(0.5), std::cos(0.5) * std::sin(0.5), std::sin(0.5)) * r},
    };
    for (const World& world : worlds) {
        MarovaTest::InitializedEnvironment environment(world.system);
        Vector3 up, east, north;
        environment->GetLocalBasis(world.foot, up, east, north);
        environment.SetDefaultCamera(MarovaTest::LookAlong(world.foot + up * 100.0, -up, north),
                                     MarovaTest::Perspective(1.0, 1.0, 1.0, 10000.0));
        Camera* camera = environment->GetDefaultCamera();
        TestDecalManager manager(environment.Get());
        TestDecal decal(environment.Get(), 1, 20.0);
        decal.SetPosition(world.foot);
        decal.SetScale(2.0f, 0.5f);
        manager.AddDecal(&decal);
        for (const double angle : {0.0, 0.5}) {
            SCOPED_TRACE(std::string(world.name) + ", turned " + std::to_string(angle));
            decal.SetRotation(angle);
            DecalManager::DecalList visible;
            manager.CollectVisibleDecals(visible, camera);
            ASSERT_EQ(visible.size(), 1u);

            const Matrix4 box = ComputeDecalBoxMatrix(manager, decal, *camera);
            const DecalDrawParameters parameters = ComputeDecalDrawParameters(manager, decal, *camera);
            EXPECT_TRUE(parameters.mvProj ==
                        box.Multiply(camera->GetModelviewMatrix()).Multiply(camera->GetProjectionMatrix()));
            float drawn[8][4], seen[8][4];
            DecalVolume::GetCorners(drawn, decal.GetFootprintVolume(), decal.GetVolumeScale());
            DecalVolume::GetCorners(seen, decal.GetVisibleVolume(), decal.GetVolumeScale());
            for (int k = 0; k < 8; ++k) {
                const Vector4 landed = Vector4(drawn[k][0], drawn[k][1], drawn[k][2], 1.0).MultiplyMatrix(box);
                ExpectNear(landed.XYZ() - world.foot, Vector3(seen[k][0], seen[k][1], seen[k][2]), 1e-4);
                const Vector4 inDecal =
                    Vector4(landed.XYZ() - camera->GetPosition(), 1.0).MultiplyMatrix(parameters.decalMatrix);
                for (const double coordinate : {inDecal.x, inDecal.y, inDecal.z})
                    EXPECT_NEAR(std::fabs(coordinate), 1.0, 1e-5) << "corner " << k;
            }
            // The stretch runs along the local east, turned about up.
            const Vector3 along = Vector4(Vector3(drawn[1][0] - drawn[0][0], drawn[1][1] - drawn[0][1],
                                                  drawn[1][2] - drawn[0][2]),
                                          0.0)
                                      .MultiplyMatrix(box)
                                      .XYZ();
            ExpectNear(along, (east * std::cos(angle) - north * std::sin(angle)) * 40.0, 1e-4);
        }
    }
}

TEST_F(DecalFixture, CameraConstantsTakeTheCamerasViewportElseTheRenderersAndNeverDivideByZero)
{
    TestDecalManager manager(environment.Get());
    struct Case {
        const char* name;
        bool cameraViewport;
        Vector4 renderers;
        Vector4 viewport;
        ParameterPair inverse;
        int asked;
    };
    // The camera is given no viewport until the last case.
    const Case cases[] = {
        {"the renderer's", false, Vector4(0, 0, 800, 500), Vector4(0, 0, 800, 500), {1.0 / 800, 1.0 / 500}, 1},
        {"an empty one", false, Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), {0.0, 0.0}, 1},
        {"the camera's", true, Vector4(0, 0, 0, 0), Vector4(10, 20, 640, 400), {1.0 / 640, 1.0 / 400}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cameraViewport) camera->SetViewport(10, 20, 640, 400);
        int asked = 0;
        const DecalCameraConstants constants = ComputeDecalCameraConstants(manager, *camera, true, [&] {
            ++asked;
            return c.renderers;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(constants.viewport.x == c.viewport.x && constants.viewport.y == c.viewport.y &&
                    constants.viewport.z == c.viewport.z && constants.viewport.w == c.viewport.w);
        EXPECT_DOUBLE_EQ(constants.inverseViewport.first, c.inverse.first);
        EXPECT_DOUBLE_EQ(constants.inverseViewport.second, c.inverse.second);
    }
}

TEST_F(DecalFixture, CameraConstantsInvertTheViewWithOrWithoutItsTranslationAndTakeTheFogAboveWater)
{
    TestDecalManager manager(environment.Get());
    const auto none = [] { return Vector4(); };
    // The view's origin is the eye, 50 units up; without the translation, the world's origin.
    const Vector4 whole =
        Vector4(0, 0, 0, 1).MultiplyMatrix(ComputeDecalCameraConstants(manager, *camera, false, none).inverseView);
    ExpectNear(whole.XYZ(), Vector3(0, 0, 50));
    const DecalCameraConstants relative = ComputeDecalCameraConstants(manager, *camera, true, none);
    ExpectNear(Vector4(0, 0, 0, 1).MultiplyMatrix(relative.inverseView).XYZ(), Vector3());

    const Matrix4 identity = relative.projection.Multiply(relative.inverseProjection);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(identity.elem[i][j], i == j ? 1.0 : 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(relative.depthOffset, manager.GetDepthOffset());
    ExpectNear(relative.fogColor, environment->GetAboveWaterFogColor());
    EXPECT_DOUBLE_EQ(relative.fogDensity, FogDensity(environment->GetAboveWaterVisibility()));
}
