#pragma once
// The projected grid's rows spread out toward the camera where the sea
// shows no detail as fine as their spacing: a grid with a vertex every two
// pixels across the view has its rows closer than that (a square grid over
// a wide view), and near the camera they fall a small fraction of a wave
// texel apart. Seen from a few metres to a few hundred metres up, most of
// the rows on screen are such rows.
//
// Grid row g (the grid's second coordinate, -1 to 1) goes to the
// projector's row y = g - growth t^2 / 2, t = max(start - g, 0): the rows
// from the horizon's side down to start keep their spacing, and below it
// each row is spaced sqrt(1 + 2 growth (start - y)) times as far as the
// grid's own from the next. The rows the sea fills then take fewer of the
// grid's rows, and the draw leaves out the others.
#include <functional>

namespace Marova {

struct GridRowWarp {
    double start = 1.0;
    double growth = 0.0;

    // The projector's row for grid row g, and the grid row for the
    // projector's row y.
    double Warp(double g) const;
    double Unwarp(double y) const;
    // How many times the grid's own spacing the rows are spaced at the
    // projector's row y.
    double Spread(double y) const;
};

// The warp that leaves out the most rows between the projector's rows low
// and high (low < high) while the rows at every y in between stay no wider
// apart than allowed(y) (at least 1) times the grid's spacing; allowed is
// sampled, and the rows from high down keep their spacing until it rises
// above 1. The identity warp when nothing can spread.
GridRowWarp FitGridRowWarp(double low, double high, const std::function<double(double)>& allowed);

} // namespace Marova
