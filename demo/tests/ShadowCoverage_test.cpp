// Whether the cloud shadow map still lies under the ground a view shows,
// within the reach of its shadows: a map 20 km square, laid straight down
// on the world around the origin.
#include "scene/ShadowCoverage.h"
#include "scene/WindConversion.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Camera {
    double eye[3];
    double yaw, pitch; // degrees; yaw 0 looks north (-z), 90 east
};

// The scene's projection and the camera's modelview, as OpenGL reads them back.
struct Matrices {
    double modelview[16];
    double projection[16];
};

Matrices Of(const Camera& camera)
{
    const double yaw = camera.yaw * M_PI / 180.0, pitch = camera.pitch * M_PI / 180.0;
    const double ahead[3] = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    Matrices m;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, 16.0 / 9.0, 2.0, 100000.0);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(camera.eye[0], camera.eye[1], camera.eye[2], camera.eye[0] + ahead[0], camera.eye[1] + ahead[1],
        camera.eye[2] + ahead[2], 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
    return m;
}

TEST(ShadowCoverage, TheGroundInSightWithinReachLiesInTheMap)
{
    Platform::GLContextEGL context;
    if (!context.Create(Platform::GLContextEGL::Profile::Compatibility))
        GTEST_SKIP() << context.Error();
    // s and t run 0 to 1 over x and z from -10 to 10 km.
    const Welkara::Matrix4 map(1 / 20000.0, 0, 0, 0.5, 0, 0, 1 / 20000.0, 0.5, 0, 0, 1, 0, 0, 0, 0, 1);
    const double endless = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Camera camera;
        Welkara::Matrix4 map;
        double high, reach;
        bool covered;
    } views[] = {
        {"looking down on it", {{0, 1300, 0}, 90, -25}, map, 2000, endless, true},
        {"looking across it to the horizon", {{0, 1300, 0}, 90, -5}, map, 2000, endless, false},
        {"the same, its shadows showing 5 km out", {{0, 1300, 0}, 90, -5}, map, 2000, 5000, true},
        {"looking down, the map carried 8 km west by the wind since", {{0, 1300, 0}, 90, -25},
            DriftedShadowMatrix(map, 90, 8, 1000), 2000, endless, false},
        {"from past its edge", {{12000, 1300, 0}, 90, -25}, map, 2000, endless, false},
        {"from past its edge, up at the sky over ground lower than the camera", {{12000, 1300, 0}, 90, 20}, map,
            1000, endless, true},
        {"the same over hills higher than the camera", {{12000, 1300, 0}, 90, 20}, map, 1400, endless, false},
    };
    for (const auto& view : views) {
        const Matrices m = Of(view.camera);
        EXPECT_EQ(ShadowMapCoversGround(view.map, m.modelview, m.projection, 0.0, view.high, view.reach), view.covered)
            << view.name;
    }
}

} // namespace
