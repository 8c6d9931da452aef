// Interpolation between the samples of a periodic field: the waves the field
// holds, from a kernel of a fixed number of samples.
#include "shared/WindowedSinc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Marova;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rows x columns grid of three channels a cell, the middle one a wave of
// columnWaves along the columns and rowWaves down the rows, the others
// something else.
struct WaveGrid {
    int rows, columns, rowWaves, columnWaves;

    double Wave(double row, double column) const
    {
        return 1.5 * std::cos(2.0 * kPi * (columnWaves * column / columns + rowWaves * row / rows) + 0.4) + 0.25;
    }

    std::vector<float> Cells() const
    {
        std::vector<float> cells;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                cells.push_back(static_cast<float>(r - c));
                cells.push_back(static_cast<float>(Wave(r, c)));
                cells.push_back(static_cast<float>(100 + r * c));
            }
        }
        return cells;
    }
};

// Waves of 3 cells and longer, along either axis or across both, keep their
// height between the samples (a cell triangle's weights cut a wave of 3 cells
// to 70 %), anywhere on the periodic grid; a grid smaller than the kernel
// wraps round more than once and gives the same.
TEST(WindowedSinc, GivesTheWavesOfThreeCellsAndLonger)
{
    const WaveGrid grids[] = {
        {40, 48, 0, 16}, // 3 cells along the columns
        {40, 48, 13, 0}, // 3.08 cells down the rows
        {40, 48, 10, 12}, // 4 cells along both
        {40, 48, 1, -3},  // long, slanting the other way
        {6, 4, 2, 1},     // smaller than the kernel: 3 and 4 cells
    };
    for (const WaveGrid& grid : grids) {
        SCOPED_TRACE(testing::Message() << grid.rows << " x " << grid.columns << ", " << grid.rowWaves << " by "
                                        << grid.columnWaves << " waves");
        const std::vector<float> cells = grid.Cells();
        double largest = 0.0;
        for (double row = -grid.rows + 0.01; row < 2.0 * grid.rows; row += 0.731) {
            for (double column = -grid.columns + 0.37; column < 2.0 * grid.columns; column += 0.577) {
                float value = 0.0f;
                SampleBandLimited<3>(cells.data(), grid.rows, grid.columns, row, column, 1, 1, &value);
                largest = std::max(largest, std::fabs(value - grid.Wave(row, column)));
            }
        }
        EXPECT_LT(largest, 1.5 * 4e-4);
    }
}

// On a sample the answer is that sample, whatever the others; a level field
// stays level between the samples; channels come out in order; a position
// that is no number answers nothing rather than read anywhere.
TEST(WindowedSinc, SamplesLevelFieldsChannelsAndNoPosition)
{
    const WaveGrid grid{8, 24, 2, 5};
    std::vector<float> cells = grid.Cells();
    for (int r : {0, 5, 7}) {
        for (int c : {0, 11, 23}) {
            float values[3] = {};
            // On the sample, and on its copies a tile away either side.
            for (int shift : {-1, 0, 1}) {
                SampleBandLimited<3>(cells.data(), 8, 24, r + 8.0 * shift, c - 24.0 * shift, 0, 3, values);
                for (int k = 0; k < 3; ++k) EXPECT_EQ(values[k], cells[3 * (r * 24 + c) + k]) << r << "," << c;
            }
        }
    }

    for (std::size_t i = 0; i < cells.size(); i += 3) cells[i + 2] = -7.25f;
    for (double row : {0.5, 3.3, 7.9}) {
        float values[2] = {};
        SampleBandLimited<3>(cells.data(), 8, 24, row, 17.45, 1, 2, values);
        EXPECT_NEAR(values[0], grid.Wave(row, 17.45), 1.5 * 4e-4);
        EXPECT_NEAR(values[1], -7.25f, 2e-6);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (double position : {nan, infinity, -infinity}) {
        float value = 1.0f;
        SampleBandLimited<3>(cells.data(), 8, 24, position, 3.5, 1, 1, &value);
        EXPECT_EQ(value, 0.0f);
        value = 1.0f;
        SampleBandLimited<3>(cells.data(), 8, 24, 3.5, position, 1, 1, &value);
        EXPECT_EQ(value, 0.0f);
    }
}

} // namespace
