#pragma once
// Where the frame's parts lie in its window: the menu bar across the top, the
// status bar across the bottom and the OpenGL view in between.

// A rectangle in OpenGL window coordinates: x from the left, y upwards from
// the window's bottom edge.
struct ViewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class FrameLayout {
public:
    static constexpr int kMenuBarHeight = 19;
    static constexpr int kStatusBarHeight = 22;

    // The view: the window less both bars; height 0 when they fill it.
    static ViewRect ViewRectangle(int windowWidth, int windowHeight);
    // The window that gives a view of that size.
    static int WindowHeightForView(int viewHeight) { return viewHeight + kMenuBarHeight + kStatusBarHeight; }

    // Window y (downwards from the top) to view y (downwards from the view's top).
    static int ToViewY(int windowY) { return windowY - kMenuBarHeight; }
    // Whether a window row (downwards from the top) lies in the view.
    static bool InView(int windowHeight, int windowY);
};
