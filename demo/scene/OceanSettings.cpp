#include "OceanSettings.h"

#include <Marova/Configuration.h>

#include <algorithm>
#include <string>

namespace {

// Pixels between neighbouring grid vertices across the view's longer side:
// the spacing the library's 1026 x 1026 grid had on a 1280 x 720 screen,
// where the distant crests that rise a pixel or so are drawn as before (a
// coarser grid draws more of them as dark streaks along its rows). Nearer
// waves span many vertices (ocean/opengl/tests/GridDensity_test.cpp).
constexpr int kPixelsPerCell = 2;
// The smallest grid the ocean is given, for tiny views.
constexpr int kMinimumResolution = 64;

} // namespace

void ConfigureDemoOcean(int viewWidth, int viewHeight, bool repeatable)
{
    Marova::Configuration::Set("fft-exact-normals", "no");
    if (repeatable)
        Marova::Configuration::Set("fft-time-ipp", "no");
    if (viewWidth <= 0 || viewHeight <= 0)
        return;
    const int cells = (std::max(viewWidth, viewHeight) + kPixelsPerCell - 1) / kPixelsPerCell;
    const int resolution = std::max(kMinimumResolution, cells + 1);
    // Quality 1 doubles what is configured.
    Marova::Configuration::Set("default-grid-resolution", std::to_string((resolution + 1) / 2).c_str());
}
