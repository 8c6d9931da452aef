// The view's rectangle between the bars, and which input reaches the view.
#include "view/FrameLayout.h"
#include "view/InputRoute.h"

#include <gtest/gtest.h>

namespace {

// The tables below are built from the real bar heights, so changing a bar's height does not mean
// recalculating the edge rows.
constexpr int kMenu = FrameLayout::kMenuBarHeight;
constexpr int kStatus = FrameLayout::kStatusBarHeight;

// y is the rectangle's distance from the bottom of the window, as OpenGL counts it, which is why
// each row expects the status bar's height there.
struct RectCase {
    int windowWidth, windowHeight;
    int y, width, height;
};

class ViewRectangle : public ::testing::TestWithParam<RectCase> {};

TEST_P(ViewRectangle, IsTheWindowLessBothBars)
{
    const RectCase& c = GetParam();
    ViewRect rect = FrameLayout::ViewRectangle(c.windowWidth, c.windowHeight);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, c.y);
    EXPECT_EQ(rect.width, c.width);
    EXPECT_EQ(rect.height, c.height);
}

// The height is clamped at 0: a window just kMenu high would otherwise give minus kStatus. y stays
// at kStatus even then.
INSTANTIATE_TEST_SUITE_P(Sizes, ViewRectangle,
    ::testing::Values(RectCase{640, 480 + kMenu + kStatus, kStatus, 640, 480},
        RectCase{1, kMenu + kStatus + 1, kStatus, 1, 1},
        // Bars that fill or overfill the window leave a view without height.
        RectCase{640, kMenu + kStatus, kStatus, 640, 0}, RectCase{640, kMenu, kStatus, 640, 0},
        RectCase{0, 0, kStatus, 0, 0}));

TEST(FrameLayout, WindowForAViewGivesThatViewBack)
{
    // WindowHeightForView adds the two bars and ViewRectangle takes them off again, so 240 must
    // come back as 240.
    for (int height : {1, 240, 480, 1000}) {
        ViewRect rect = FrameLayout::ViewRectangle(320, FrameLayout::WindowHeightForView(height));
        EXPECT_EQ(rect.height, height);
    }
    // Window rows downwards to view rows downwards: the menu bar comes first.
    EXPECT_EQ(FrameLayout::ToViewY(kMenu), 0);
    EXPECT_EQ(FrameLayout::ToViewY(kMenu + 479), 479);
}

struct RouteCase {
    const char* what;
    bool menuOpen, modalOpen, dragging;
    // Counted from the top of the window downwards, unlike the y of a ViewRect.
    int windowY;
    bool pointer, keyDown, keyUp;
};

class InputRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(InputRoutes, ViewGetsOnlyItsOwnInput)
{
    const RouteCase& c = GetParam();
    // With a view 480 high, its rows in the window run from kMenu to kMenu + 479; the first two
    // cases sit on those edges and the next two one row outside.
    const int windowHeight = FrameLayout::WindowHeightForView(480);
    InputRoute route;
    route.menuOpen = c.menuOpen;
    route.modalOpen = c.modalOpen;
    route.viewDragging = c.dragging;
    EXPECT_EQ(route.ViewTakesPointer(windowHeight, c.windowY), c.pointer) << c.what;
    EXPECT_EQ(route.ViewTakesKeyDown(), c.keyDown) << c.what;
    EXPECT_EQ(route.ViewTakesKeyUp(), c.keyUp) << c.what;
}

// A bar under the pointer blocks the pointer but not the keys. An open menu still lets key
// releases through, so a key held while it opened can be let go in the view; a modal box stops
// those too. A drag keeps the pointer with the view at any row, even 5000.
INSTANTIATE_TEST_SUITE_P(Cases, InputRoutes,
    ::testing::Values(RouteCase{"view's first row", false, false, false, kMenu, true, true, true},
        RouteCase{"view's last row", false, false, false, kMenu + 479, true, true, true},
        RouteCase{"menu bar", false, false, false, kMenu - 1, false, true, true},
        RouteCase{"status bar", false, false, false, kMenu + 480, false, true, true},
        RouteCase{"open menu over the view", true, false, false, 200, false, false, true},
        RouteCase{"modal box", false, true, false, 200, false, false, false},
        RouteCase{"drag carried over the menu bar", false, false, true, 2, true, true, true},
        RouteCase{"drag carried below the window", false, false, true, 5000, true, true, true}));

} // namespace
