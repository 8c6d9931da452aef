#pragma once
// A viewport in pixels.

namespace Welkara {

struct ViewportRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace Welkara
