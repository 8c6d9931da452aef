#pragma once
// Band-limited interpolation of a periodic field from its samples: the waves
// the samples hold, at any position between them. A field made by an inverse
// FFT is such a sum of waves, where a cell triangle's weights flatten the
// short ones (a wave of 3 cells keeps about 70 % of its spread). A sinc
// kernel cut to 16 samples by a Kaiser window (beta 8) gives waves of 3 cells
// and longer within 4e-4 of their height (shorter ones fade: one of 2.5 cells
// by up to 7 %), at a cost that does not grow with the grid, as summing the
// whole grid's sinc weights did. Header-only: the library and the FFT
// plug-ins answer height queries with it alike.
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Marova {

constexpr int kWindowedSincTaps = 16;

namespace WindowedSincDetail {

constexpr int kPhases = 256;
constexpr double kBeta = 8.0;

inline double BesselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= x / (2.0 * k);
        sum += term * term;
    }
    return sum;
}

// The kernel's weights at kPhases + 1 positions evenly across a sample
// spacing, each normalised to sum 1 so that a level field stays level; the
// first row weighs one sample alone, the last the next one.
struct Table {
    float weights[kPhases + 1][kWindowedSincTaps];

    Table()
    {
        constexpr int half = kWindowedSincTaps / 2;
        for (int phase = 0; phase <= kPhases; ++phase) {
            const double t = double(phase) / kPhases;
            double row[kWindowedSincTaps], sum = 0.0;
            for (int i = 0; i < kWindowedSincTaps; ++i) {
                const double x = t + (half - 1) - i; // from the position to tap i
                const double r = x / half;
                const double window = r * r < 1.0 ? BesselI0(kBeta * std::sqrt(1.0 - r * r)) / BesselI0(kBeta) : 0.0;
                const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
                // sin(pi x) is not quite 0 on the other samples in double.
                row[i] = x == std::round(x) && x != 0.0 ? 0.0 : sinc * window;
                sum += row[i];
            }
            for (int i = 0; i < kWindowedSincTaps; ++i) weights[phase][i] = static_cast<float>(row[i] / sum);
        }
    }
};

} // namespace WindowedSincDetail

// The weights of the samples first .. first + kWindowedSincTaps - 1 (spaced
// 1 apart) for a position in samples, at most INT_MAX; returns first. They
// sum to 1, and a position on a sample weighs that sample alone.
inline int WindowedSincWeights(double position, float (&weights)[kWindowedSincTaps])
{
    // Built on first use, once, whichever thread asks first.
    static const WindowedSincDetail::Table table;
    const double whole = std::floor(position);
    const double phase = (position - whole) * WindowedSincDetail::kPhases;
    int below = static_cast<int>(phase);
    if (below >= WindowedSincDetail::kPhases) below = WindowedSincDetail::kPhases - 1;
    const float f = static_cast<float>(phase - below);
    const float* a = table.weights[below];
    const float* b = table.weights[below + 1];
    // Between the tabulated positions the weights blend linearly, which is
    // the answer blended between them: off by under 2e-5 of a wave's height.
    // (Blended in a local array, which nothing else can overlap: whole
    // vectors at a time.)
    float blend[kWindowedSincTaps];
    for (int i = 0; i < kWindowedSincTaps; ++i) blend[i] = a[i] + f * (b[i] - a[i]);
    std::copy(blend, blend + kWindowedSincTaps, weights);
    return static_cast<int>(whole) - (kWindowedSincTaps / 2 - 1);
}

// Channels first .. first + channels - 1 of a periodic grid of rows x
// columns cells, Stride floats a cell, row after row, at (row, column) in
// cells.
template <int Stride>
void SampleBandLimited(const float* cells, int rows, int columns, double row, double column, int first, int channels,
                       float* values)
{
    if (!(std::isfinite(row) && std::isfinite(column) && rows > 0 && columns > 0)) {
        for (int k = 0; k < channels; ++k) values[k] = 0.0f;
        return;
    }
    // Periodic: a position counts from the start of its copy of the grid,
    // and the taps wrap around it (more than once on a grid smaller than the
    // kernel).
    auto inFirstCopy = [](double position, int count) {
        const double p = position - std::floor(position / count) * count;
        return p >= 0.0 && p < count ? p : 0.0;
    };
    auto wrapped = [](int index, int count) {
        while (index < 0) index += count;
        return index;
    };
    constexpr int kTaps = kWindowedSincTaps;
    float rowWeights[kTaps], columnWeights[kTaps];
    int rowAt = wrapped(WindowedSincWeights(inFirstCopy(row, rows), rowWeights), rows);
    const int columnAt = wrapped(WindowedSincWeights(inFirstCopy(column, columns), columnWeights), columns);
    const bool wraps = columnAt + kTaps > columns;
    // The rows first, each the kernel's span of cells with every channel
    // (contiguous, so the sums run over whole vectors), four rows to a pass;
    // then the columns.
    const float* spans[kTaps];
    float weights[kTaps];
    float copies[kTaps][kTaps * Stride]; // spans that wrap round their row's end
    int taken = 0;
    for (int i = 0; i < kTaps; ++i, rowAt = rowAt + 1 == rows ? 0 : rowAt + 1) {
        if (rowWeights[i] == 0.0f) continue; // on a row of samples, that row alone
        const float* line = cells + static_cast<std::size_t>(rowAt) * columns * Stride;
        const float* span = line + static_cast<std::size_t>(columnAt) * Stride;
        if (wraps && columns >= kTaps) {
            // The row's end, then its start.
            const int end = (columns - columnAt) * Stride;
            std::copy(span, span + end, copies[taken]);
            std::copy(line, line + (kTaps * Stride - end), copies[taken] + end);
            span = copies[taken];
        } else if (wraps) {
            for (int j = 0, c = columnAt; j < kTaps; ++j, c = c + 1 == columns ? 0 : c + 1)
                for (int k = 0; k < Stride; ++k) copies[taken][j * Stride + k] = line[c * Stride + k];
            span = copies[taken];
        }
        spans[taken] = span;
        weights[taken++] = rowWeights[i];
    }
    float sum[kTaps * Stride] = {};
    int i = 0;
    for (; i + 4 <= taken; i += 4) {
        const float w0 = weights[i], w1 = weights[i + 1], w2 = weights[i + 2], w3 = weights[i + 3];
        const float *a = spans[i], *b = spans[i + 1], *c = spans[i + 2], *d = spans[i + 3];
        for (int m = 0; m < kTaps * Stride; ++m) sum[m] += (w0 * a[m] + w1 * b[m]) + (w2 * c[m] + w3 * d[m]);
    }
    for (; i < taken; ++i)
        for (int m = 0; m < kTaps * Stride; ++m) sum[m] += weights[i] * spans[i][m];
    for (int k = 0; k < channels; ++k) {
        float value = 0.0f;
        for (int j = 0; j < kTaps; ++j) value += columnWeights[j] * sum[j * Stride + first + k];
        values[k] = value;
    }
}

} // namespace Marova
