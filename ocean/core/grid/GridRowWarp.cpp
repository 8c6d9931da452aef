#include "GridRowWarp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Marova {

namespace {

// Samples of the allowed spread between low and high.
constexpr int kSamples = 128;

} // namespace

double GridRowWarp::Warp(double g) const
{
    const double t = std::max(start - g, 0.0);
    return g - 0.5 * growth * t * t;
}

double GridRowWarp::Unwarp(double y) const
{
    if (y >= start || growth <= 0.0) return y;
    // start - y = t + growth t^2 / 2, solved for t >= 0.
    const double d = start - y;
    const double t = 2.0 * d / (1.0 + std::sqrt(1.0 + 2.0 * growth * d));
    return start - t;
}

double GridRowWarp::Spread(double y) const
{
    return y >= start ? 1.0 : std::sqrt(1.0 + 2.0 * std::max(growth, 0.0) * (start - y));
}

GridRowWarp FitGridRowWarp(double low, double high, const std::function<double(double)>& allowed)
{
    GridRowWarp best;
    if (!(low < high)) return best;
    // From the horizon's side down: y[0] = high.
    std::vector<double> y(kSamples), a(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        y[i] = high - (high - low) * i / (kSamples - 1);
        a[i] = std::max(allowed(y[i]), 1.0);
    }
    const double step = (high - low) / (kSamples - 1);
    double bestSaving = 0.0;
    // Each sample in turn as the row where the spreading starts: the
    // steepest growth every sample below allows, and the rows it saves.
    for (int s = 0; s + 1 < kSamples; ++s) {
        double growth = HUGE_VAL;
        for (int i = s + 1; i < kSamples && growth > 0.0; ++i)
            growth = std::min(growth, (a[i] * a[i] - 1.0) / (2.0 * (y[s] - y[i])));
        if (!(growth > 0.0) || !std::isfinite(growth)) continue;
        const GridRowWarp warp{y[s], growth};
        double saving = 0.0;
        for (int i = s + 1; i < kSamples; ++i) saving += (1.0 - 1.0 / warp.Spread(y[i])) * step;
        if (saving > bestSaving) {
            bestSaving = saving;
            best = warp;
        }
    }
    return best;
}

} // namespace Marova
