// The view's viewport and projection on a real OpenGL context.
#include "view/CChildView.h"

#include <HalvanePlatform/GLContextEGL.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>

namespace {

std::array<GLint, 4> Viewport()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// Sixteen values in column-major order, so [0] holds the horizontal scale and [5] the vertical
// one.
std::array<GLdouble, 16> Projection()
{
    std::array<GLdouble, 16> projection{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    return projection;
}

class ChildView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The matrix stack these tests query exists only in a compatibility profile. Without a
        // context or framebuffer the test is skipped, not failed.
        if (!context.Create(Platform::GLContextEGL::Profile::Compatibility) || !context.CreateFramebuffer(64, 64))
            GTEST_SKIP() << context.Error();
    }

    // A fixture member, so it outlives the view each test body creates.
    Platform::GLContextEGL context;
};

TEST_F(ChildView, SizeSetsViewportAndProjectionToTheViewRectangle)
{
    CChildView view;
    ViewRect rect;
    rect.x = 0;
    rect.y = 22;
    rect.width = 640;
    rect.height = 480;
    view.OnSize(rect);
    // The viewport is plain state and may exceed the 64 by 64 framebuffer, as nothing is drawn.
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 22, 640, 480}));
    // 30 degrees vertical field, aspect of the view (not the window).
    const auto projection = Projection();
    // Half the field is 15 degrees, so f is about 3.732 and the horizontal scale 3.732 * 480 /
    // 640, about 2.799.
    const double f = 1.0 / std::tan(15.0 * 3.14159265358979 / 180.0);
    EXPECT_NEAR(projection[5], f, 1e-6);
    EXPECT_NEAR(projection[0], f * 480.0 / 640.0, 1e-6);
    // Were projection mode left on, later modelview calls would overwrite the projection.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(ChildView, ZeroHeightViewKeepsViewportAndProjection)
{
    CChildView view;
    ViewRect rect;
    rect.y = 22;
    rect.width = 320;
    rect.height = 200;
    view.OnSize(rect);
    const auto viewport = Viewport();
    const auto projection = Projection();
    rect.height = 0;
    view.OnSize(rect);
    // Exact equality holds because the second call must leave the state untouched.
    EXPECT_EQ(Viewport(), viewport);
    EXPECT_EQ(Projection(), projection);
    EXPECT_EQ(view.Rectangle().height, 200);
}

} // namespace
