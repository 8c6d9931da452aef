#pragma once
// Band-limited interpolation of a periodic field from its samples: the sum of
// the waves the samples hold, at any position between them. A field made by
// an inverse FFT is such a sum, so this gives its true value there, where a
// cell triangle's weights flatten waves a few cells long (a wave of 3 cells
// keeps about 70 % of its spread). Header-only: the library and the FFT
// plug-ins answer height queries with it alike.
#include <cmath>
#include <cstddef>
#include <vector>

namespace Marova {

// The weights of the count samples (spaced 1 apart, periodic) for a position
// in samples: the periodic sinc kernel, which sums to 1. A position on a
// sample weighs that sample alone.
inline void PeriodicSincWeights(double position, int count, std::vector<float>& weights)
{
    weights.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0.0f);
    if (count <= 0) return;
    const double nearest = std::round(position);
    if (std::fabs(position - nearest) < 1e-6) {
        const long long node = static_cast<long long>(nearest) % count;
        weights[static_cast<std::size_t>(node < 0 ? node + count : node)] = 1.0f;
        return;
    }
    constexpr double kPi = 3.14159265358979323846;
    // sin(pi (p - i)) is (-1)^i sin(pi p); an even count's kernel has the
    // tangent below, an odd count's the sine.
    const double s = std::sin(kPi * position) / count;
    const bool even = count % 2 == 0;
    for (int i = 0; i < count; ++i) {
        const double angle = kPi * (position - i) / count;
        const double w = s / (even ? std::tan(angle) : std::sin(angle));
        weights[static_cast<std::size_t>(i)] = static_cast<float>(i % 2 ? -w : w);
    }
}

// Channels first .. first + channels - 1 (at most 4) of a periodic grid of
// rows x columns cells, stride floats a cell, row after row, at (row, column)
// in cells.
inline void SampleBandLimited(const float* cells, int rows, int columns, int stride, double row, double column,
                              int first, int channels, float* values)
{
    thread_local std::vector<float> rowWeights, columnWeights;
    PeriodicSincWeights(row, rows, rowWeights);
    PeriodicSincWeights(column, columns, columnWeights);
    double sums[4] = {};
    for (int r = 0; r < rows; ++r) {
        const float w = rowWeights[static_cast<std::size_t>(r)];
        if (w == 0.0f) continue;
        const float* cell = cells + (static_cast<std::size_t>(r) * columns) * stride + first;
        for (int k = 0; k < channels; ++k) {
            float along = 0.0f;
            for (int c = 0; c < columns; ++c) along += columnWeights[static_cast<std::size_t>(c)] * cell[c * stride + k];
            sums[k] += double(w) * along;
        }
    }
    for (int k = 0; k < channels; ++k) values[k] = static_cast<float>(sums[k]);
}

} // namespace Marova
