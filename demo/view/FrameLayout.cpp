/*
 * Places the view between the two bars, giving its rectangle upwards from the bottom but testing
 * pointer rows downwards from the top.
 */
#include "FrameLayout.h"

#include <algorithm>

ViewRect FrameLayout::ViewRectangle(int windowWidth, int windowHeight)
{
    ViewRect rect;
    rect.x = 0;
    rect.y = kStatusBarHeight;
    rect.width = std::max(windowWidth, 0);
    // A window 600 high leaves 600 - 19 - 22 = 559 rows.
    rect.height = std::max(windowHeight - kMenuBarHeight - kStatusBarHeight, 0);
    return rect;
}

bool FrameLayout::InView(int windowHeight, int windowY)
{
    return windowY >= kMenuBarHeight && windowY < windowHeight - kStatusBarHeight;
}
