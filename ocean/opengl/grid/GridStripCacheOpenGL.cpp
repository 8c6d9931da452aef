#include "GridStripCacheOpenGL.h"

namespace Marova {

bool GridStripCacheGL::Lay(int n, double low, double high, const GridTiles& tiles)
{
    // MakeGridStrip reads low and high only through the bands of rows they
    // pick.
    const StripRange rows = StripIndicesForRows(n, low, high);
    if (laid_ && n == n_ && rows.first == rows_.first && rows.count == rows_.count && tiles == tiles_) return false;
    calmCount_ = MakeGridStrip(n, low, high, tiles, indices_);
    n_ = n;
    rows_ = rows;
    tiles_ = tiles;
    laid_ = true;
    return true;
}

} // namespace Marova
