/*
 * Checks what a Camera derives from the matrices it is given: eye position, frustum planes,
 * culling answers and the up and east directions, along with the viewport it keeps. Helpers build
 * matrices for row vectors, and the CameraTest fixture sets them before each test, so the plane,
 * sphere and box cases start from one known frustum: eye at the origin looking down -z, near 1,
 * far 100, sides at 45 degrees. Tests that need another coordinate system, an untouched camera or
 * a timed destruction build their own. Refused input is checked twice, through the captured
 * message and through getters that must still give the last good value.
 */
#include <Marova/Camera.h>

#include <TestSupport/MessageCapture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace Marova;

namespace {

// Set at start-up in order of declaration, so it must stay above kAlongPlane and kAlongNormal,
// which are built from it.
const double kRootHalf = std::sqrt(0.5);

// An OpenGL perspective (90 degrees, square, near 1, far 100) written for row
// vectors, i.e. the transpose of the matrix glFrustum builds.
Matrix4 Perspective90()
{
    // The third column holds -101/99 and -200/99. A point at z = -1 gets clip z 101/99 - 200/99 =
    // -1 with w = 1, one at z = -100 gets 100 with w = 100, so depth runs from -1 to 1.
    const double n = 1.0, f = 100.0;
    return Matrix4(1, 0, 0, 0,
                   0, 1, 0, 0,
                   0, 0, (f + n) / (n - f), -1,
                   0, 0, 2 * f * n / (n - f), 0);
}

// View of an eye at the given point looking down -z (row vectors: p - eye).
Matrix4 ViewFrom(const Vector3& eye)
{
    // Relies on a default Matrix4 being the identity, so that filling the last row makes a pure
    // translation.
    Matrix4 view;
    view.elem[3][0] = -eye.x;
    view.elem[3][1] = -eye.y;
    view.elem[3][2] = -eye.z;
    return view;
}

// Compares sign and scale too. The expected normals have unit length, which makes w a distance
// that can be set against a radius.
void ExpectPlane(const Vector4& actual, const Vector4& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << name;
    EXPECT_NEAR(actual.w, expected.w, 1e-12) << name;
}

void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

class CameraTest : public ::testing::Test {
protected:
    CameraTest() : camera(FLAT_YUP)
    {
        const Matrix4 identity;
        const Matrix4 projection = Perspective90();
        // Both matrices end with this constructor, so the tests depend on the camera keeping its
        // own copy.
        camera.SetCameraMatrix(&identity.elem[0][0]);
        camera.SetProjectionMatrix(&projection.elem[0][0]);
    }

    Camera camera;
};

} // namespace

TEST_F(CameraTest, PlanesOfAPerspectivePointIntoTheFrustum)
{
    // A point p is inside where normal . p + w is positive. The near plane reads -z - 1, which is
    // 0 at z = -1, and the far plane z + 100, which is 0 at z = -100. The sides pass through the
    // eye at the origin, hence w = 0.
    ExpectPlane(camera.GetFrustumPlane(Camera::NEAR_PLANE), Vector4(0, 0, -1, -1), "near");
    ExpectPlane(camera.GetFrustumPlane(Camera::FAR_PLANE), Vector4(0, 0, 1, 100), "far");
    ExpectPlane(camera.GetFrustumPlane(Camera::LEFT_PLANE), Vector4(kRootHalf, 0, -kRootHalf, 0), "left");
    ExpectPlane(camera.GetFrustumPlane(Camera::RIGHT_PLANE), Vector4(-kRootHalf, 0, -kRootHalf, 0), "right");
    ExpectPlane(camera.GetFrustumPlane(Camera::TOP_PLANE), Vector4(0, -kRootHalf, -kRootHalf, 0), "top");
    ExpectPlane(camera.GetFrustumPlane(Camera::BOTTOM_PLANE), Vector4(0, kRootHalf, -kRootHalf, 0), "bottom");

    const Vector3 inside(0.5, -0.5, -10);
    for (int i = 0; i < Camera::kPlaneCount; ++i) {
        const Vector4& plane = camera.GetFrustumPlane(i);
        EXPECT_GT(plane.XYZ().Dot(inside) + plane.w, 0.0) << "plane " << i;
    }
}

TEST_F(CameraTest, MovingTheEyeMovesPositionAndPlanes)
{
    const Matrix4 view = ViewFrom(Vector3(5, 2, -3));
    // Only the view is set, so the planes must be rebuilt from it and the projection held since
    // the fixture. The left plane's w is minus the eye's dot product with the normal: -(5 + 3)
    // kRootHalf.
    camera.SetCameraMatrix(&view.elem[0][0]);

    ExpectVector(camera.GetPosition(), Vector3(5, 2, -3));
    // Near plane z = -3 - 1, left plane through the eye.
    ExpectPlane(camera.GetFrustumPlane(Camera::NEAR_PLANE), Vector4(0, 0, -1, -4), "near");
    ExpectPlane(camera.GetFrustumPlane(Camera::LEFT_PLANE), Vector4(kRootHalf, 0, -kRootHalf, -8 * kRootHalf),
                "left");
}

TEST_F(CameraTest, PositionComesFromTheInverseOfARotatedView)
{
    // Eye at (1, 2, 3) turned 90 degrees about y: p maps to (p - eye) * R.
    const Matrix4 rotation(0, 0, 1, 0,
                           0, 1, 0, 0,
                           -1, 0, 0, 0,
                           0, 0, 0, 1);
    // The view's last row becomes (3, -2, -1). Negating it, which is enough for an unrotated view,
    // would give (-3, 2, 1); the rotation has to be undone as well to reach (1, 2, 3).
    const Matrix4 view = ViewFrom(Vector3(1, 2, 3)).Multiply(rotation);
    camera.SetCameraMatrix(&view.elem[0][0]);
    ExpectVector(camera.GetPosition(), Vector3(1, 2, 3));
}

TEST_F(CameraTest, SingularViewPutsTheEyeAtTheOrigin)
{
    // Moves the eye away first, because the fixture's view already has it at the origin and a
    // leftover would pass.
    const Matrix4 moved = ViewFrom(Vector3(4, 4, 4));
    camera.SetCameraMatrix(&moved.elem[0][0]);
    const double zero[16] = {};
    // Zeros have no inverse but are finite, so this view is taken, unlike a NaN one, which leaves
    // the old position in place.
    camera.SetCameraMatrix(zero);
    ExpectVector(camera.GetPosition(), Vector3(0, 0, 0));
}

TEST_F(CameraTest, NullMatricesAreReportedAndChangeNothing)
{
    TestSupport::MessageCapture messages;
    camera.SetCameraMatrix(nullptr);
    camera.SetProjectionMatrix(nullptr);
    EXPECT_TRUE(messages.DebugContains("Null matrix received in Camera::SetCameraMatrix."));
    EXPECT_TRUE(messages.DebugContains("Null matrix received in Environment::SetProjectionMatrix."));
    EXPECT_EQ(camera.GetProjectionMatrix(), Perspective90());
    ExpectPlane(camera.GetFrustumPlane(Camera::NEAR_PLANE), Vector4(0, 0, -1, -1), "near");
}

struct SphereCase {
    const char* name;
    Vector3 center;
    double radius;
    bool culled;
};

std::ostream& operator<<(std::ostream& out, const SphereCase& c) { return out << c.name; }

// CameraTest is already a ::testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CameraSphereTest : public CameraTest, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(CameraSphereTest, CullsSpheres)
{
    EXPECT_EQ(camera.CullSphere(GetParam().center, GetParam().radius), GetParam().culled);
}

// A sphere is out when its centre lies further outside a plane than its radius. For farLeft that
// is 9 inside the near plane but about 700 outside the left one. farLeftAcrossNear is at near
// distance 0, within its radius 0.5, and is kept although the left plane would reject it;
// farLeftBehindNear is at -6 and falls to the near plane itself.
INSTANTIATE_TEST_SUITE_P(
    Spheres, CameraSphereTest,
    ::testing::Values(SphereCase{"inside", Vector3(0, 0, -10), 1, false},
                      SphereCase{"behind", Vector3(0, 0, 5), 1, true},
                      SphereCase{"farLeft", Vector3(-1000, 0, -10), 1, true},
                      SphereCase{"beyondFar", Vector3(0, 0, -200), 1, true},
                      // Straddles the near plane, so the left plane is never asked.
                      SphereCase{"farLeftAcrossNear", Vector3(-1000, 0, -1), 0.5, false},
                      SphereCase{"farLeftBehindNear", Vector3(-1000, 0, 5), 0.5, true}),
    [](const ::testing::TestParamInfo<SphereCase>& info) { return info.param.name; });

struct BoxCase {
    const char* name;
    Vector3 center;
    Vector3 axes[3];
    double halfExtents[3];
    bool culled;
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class CameraBoxTest : public CameraTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CameraBoxTest, CullsOrientedBoxes)
{
    OrientedBox box;
    box.center = GetParam().center;
    for (int k = 0; k < 3; ++k) {
        box.axes[k] = GetParam().axes[k];
        box.halfExtents[k] = GetParam().halfExtents[k];
    }
    EXPECT_EQ(camera.CullBox(box), GetParam().culled);
}

// Left of the left plane by 10/sqrt(2): a box reaching 20 along the plane's
// normal comes back in, the same box laid along the plane does not.
const Vector3 kAlongPlane(kRootHalf, 0, kRootHalf);
const Vector3 kAlongNormal(kRootHalf, 0, -kRootHalf);

// A box reaches towards a plane by the sum of its half extents, each times the absolute cosine
// between its axis and the normal. Both tilted boxes have their centre 7.07 outside the left
// plane: reachingIn reaches 20 and stays, lyingAlong reaches 1 and goes. Both also straddle the
// near plane (9 inside, reach about 14.8), so for a box, unlike a sphere, that must not end the
// search.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CameraBoxTest,
    ::testing::Values(
        BoxCase{"inside", Vector3(0, 0, -50), {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, {1, 1, 1}, false},
        BoxCase{"behind", Vector3(0, 0, 50), {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, {1, 1, 1}, true},
        BoxCase{"reachingIn", Vector3(-20, 0, -10), {kAlongPlane, Vector3(0, 1, 0), kAlongNormal}, {1, 1, 20}, false},
        BoxCase{"lyingAlong", Vector3(-20, 0, -10), {kAlongPlane, Vector3(0, 1, 0), kAlongNormal}, {20, 1, 1}, true},
        BoxCase{"crossingFar", Vector3(0, 0, -100), {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, {1, 1, 1},
                false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

TEST(CameraFreshTest, CullsNothingAndHasNoViewport)
{
    Camera camera(FLAT_ZUP);
    EXPECT_FALSE(camera.CullSphere(Vector3(1e9, 0, 0), 1));
    // Starting at -1 shows that the zeros are written by the call that returns false.
    int x = -1, y = -1, width = -1, height = -1;
    EXPECT_FALSE(camera.GetViewport(x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    camera.SetViewport(10, 20, 640, 0);
    EXPECT_FALSE(camera.GetViewport(x, y, width, height));
    camera.SetViewport(10, 20, 640, 480);
    EXPECT_TRUE(camera.GetViewport(x, y, width, height));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(height, 480);
}

TEST(CameraValues, ViewportsNoRendererDrawsAndMatricesNotFiniteAreRefusedOnceEachAndTheLastKept)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    Camera camera(FLAT_YUP);
    const Matrix4 view = ViewFrom(Vector3(5, 20, -3));
    const Matrix4 projection = Perspective90();
    camera.SetCameraMatrix(&view.elem[0][0]);
    camera.SetProjectionMatrix(&projection.elem[0][0]);
    camera.SetViewport(10, 20, 640, 480);

    // Each case spoils one of the three inputs and leaves the others good, so a single complaint
    // is expected. The height 16385 is one over the limit, with a width that is fine.
    const struct {
        const char* what;
        int viewport[4];
        int badElement; // -1: none; else a NaN (or, for the projection, an infinity) there
        bool projection;
        const char* said;
    } cases[] = {
        {"an empty viewport", {0, 0, 0, 0}, -1, false,
         "Camera::SetViewport ignored: the viewport must be from 1 to 16384 pixels wide and high (got 0 x 0); the "
         "last one taken is kept."},
        {"a negative viewport", {0, 0, -5, -5}, -1, false, "(got -5 x -5)"},
        {"a viewport no renderer draws", {0, 0, 100000, 100000}, -1, false, "(got 100000 x 100000)"},
        {"a taller one than that", {0, 0, 640, 16385}, -1, false, "(got 640 x 16385)"},
        {"a NaN view", {10, 20, 640, 480}, 5, false,
         "Camera::SetCameraMatrix ignored: the matrix must hold finite numbers (got nan in element 5); the last "
         "one taken is kept."},
        {"an infinite projection", {10, 20, 640, 480}, 14, true,
         "Camera::SetProjectionMatrix ignored: the matrix must hold finite numbers (got inf in element 14)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::MessageCapture messages;
        Matrix4 badView = view, badProjection = projection;
        if (c.badElement >= 0) (c.projection ? &badProjection : &badView)->elem[c.badElement / 4][c.badElement % 4] =
                                   c.projection ? inf : nan;
        // A host hands the same values every frame: said once.
        for (int frame = 0; frame < 3; ++frame) {
            // The two setters with good values succeed in each round. That must not count as
            // recovery for the failing one, or its complaint would come three times.
            camera.SetCameraMatrix(&badView.elem[0][0]);
            camera.SetProjectionMatrix(&badProjection.elem[0][0]);
            camera.SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        }
        const std::string said = messages.DebugText();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("ignored"), said.rfind("ignored")) << "said once: " << said;

        int x = 0, y = 0, width = 0, height = 0;
        EXPECT_TRUE(camera.GetViewport(x, y, width, height));
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        EXPECT_EQ(camera.GetModelviewMatrix(), view);
        EXPECT_EQ(camera.GetProjectionMatrix(), projection);
        ExpectVector(camera.GetPosition(), Vector3(5, 20, -3));

        // Once good values were taken, the same fault is said again.
        camera.SetViewport(10, 20, 640, 480);
        camera.SetCameraMatrix(&view.elem[0][0]);
        camera.SetProjectionMatrix(&projection.elem[0][0]);
        camera.SetCameraMatrix(&badView.elem[0][0]);
        camera.SetProjectionMatrix(&badProjection.elem[0][0]);
        camera.SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        // The search starts past the text captured earlier, so the first complaint cannot satisfy
        // it.
        EXPECT_NE(messages.DebugText().find(c.said, said.size()), std::string::npos) << messages.DebugText();
        // Ends on good values, so the next case's fault counts as new even when it concerns the
        // same setter.
        camera.SetViewport(10, 20, 640, 480);
        camera.SetCameraMatrix(&view.elem[0][0]);
        camera.SetProjectionMatrix(&projection.elem[0][0]);
    }
}

struct DirectionCase {
    CoordinateSystem system;
    Vector3 eye;
    Vector3 up;
    Vector3 east;
};

std::ostream& operator<<(std::ostream& out, const DirectionCase& c)
{
    return out << "system " << c.system << " eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z << ")";
}

class CameraDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(CameraDirectionTest, UpAndEastFollowTheWorld)
{
    Camera camera(GetParam().system);
    const Matrix4 view = ViewFrom(GetParam().eye);
    camera.SetCameraMatrix(&view.elem[0][0]);
    ExpectVector(camera.GetUpVector(), GetParam().up);
    ExpectVector(camera.GetEastVector(), GetParam().east);
}

// In the flat worlds up is a fixed axis wherever the eye is. In the round ones these eyes lie on
// an axis, so up is the eye's direction, and east is the polar axis crossed with up: (0, 0, 1) x
// (0, 1, 0) = (-1, 0, 0) for SPHERICAL_ZUP, (0, 1, 0) x (1, 0, 0) = (0, 0, -1) for WGS84_YUP.
INSTANTIATE_TEST_SUITE_P(
    Worlds, CameraDirectionTest,
    ::testing::Values(DirectionCase{FLAT_ZUP, Vector3(3, 4, 5), Vector3(0, 0, 1), Vector3(1, 0, 0)},
                      DirectionCase{FLAT_YUP, Vector3(3, 4, 5), Vector3(0, 1, 0), Vector3(1, 0, 0)},
                      DirectionCase{SPHERICAL_ZUP, Vector3(0, 10, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0)},
                      DirectionCase{WGS84_YUP, Vector3(10, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, -1)},
                      // Over the pole east is undefined and stays zero.
                      DirectionCase{WGS84_ZUP, Vector3(0, 0, 7), Vector3(0, 0, 1), Vector3(0, 0, 0)}));

namespace {

struct ListenerLog {
    std::vector<Camera*> calls;
    Vector3 positionSeen;
};

// userData is the pointer given at registration, so the log has to outlive the camera.
void RecordDestruction(void* userData, Camera* camera)
{
    auto* log = static_cast<ListenerLog*>(userData);
    log->calls.push_back(camera);
    log->positionSeen = camera->GetPosition();  // still valid here
}

} // namespace

TEST(CameraListenerTest, DestructionTellsEachListenerOnce)
{
    ListenerLog first, second, removed;
    auto* camera = new Camera(FLAT_YUP);
    const Matrix4 view = ViewFrom(Vector3(1, 2, 3));
    camera->SetCameraMatrix(&view.elem[0][0]);
    camera->AddDestructionListener(RecordDestruction, &first);
    // The same function and userData again must not lead to a second call. Removal below goes by
    // userData alone.
    camera->AddDestructionListener(RecordDestruction, &first);
    camera->AddDestructionListener(RecordDestruction, &second);
    camera->AddDestructionListener(RecordDestruction, &removed);
    camera->RemoveDestructionListeners(&removed);
    delete camera;

    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0], camera);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(removed.calls.empty());
    ExpectVector(first.positionSeen, Vector3(1, 2, 3));
}
