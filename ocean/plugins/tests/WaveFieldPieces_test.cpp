// The pieces the GPU plug-ins share: the dispersion table and when it is
// rebuilt, the per-value spectrum arithmetic, and the read-back queries.
#include "common/DispersionTable.h"
#include "shared/WaveFieldMath.h"
#include "common/WaveFieldQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace Marova;
using Plugin::DispersionTable;

TEST(DispersionTable, FollowsTheFiniteDepthRelationAndItsLoop)
{
    DispersionTable table;
    ASSERT_TRUE(table.Allocate(8, 4));
    table.SetGrid(80.0f, 40.0f, 9.81f);
    ASSERT_TRUE(table.Update(5.0f, 0.0f));
    // Cell (7, 0): kx = 3 * 2 pi / 80, ky = -2 * 2 pi / 40.
    const double kx = 3 * 6.2831855 / 80, ky = -2 * 6.2831855 / 40, k = std::hypot(kx, ky);
    const double omega = std::sqrt(std::tanh(k * 5.0) * k * 9.81);
    EXPECT_NEAR(table.Data()[7], omega, 1e-5);
    EXPECT_EQ(table.Data()[2 * 8 + 4], 0.0f) << "k = 0 at the grid's middle";

    // A 20 s loop: whole cycles per 20 s.
    ASSERT_TRUE(table.Update(5.0f, 20.0f));
    const double period = 20.0 / 6.2831853;
    EXPECT_NEAR(table.Data()[7], std::trunc(omega * period) / period, 1e-5);
    const double cycles = table.Data()[7] * 20.0 / (2.0 * M_PI);
    EXPECT_NEAR(cycles, std::round(cycles), 1e-4);
}

TEST(DispersionTable, RebuildsOnlyWhenDepthOrPeriodChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DispersionTable table;
    ASSERT_TRUE(table.Allocate(4, 4));
    table.SetGrid(100.0f, 100.0f, 9.81f);
    struct Step {
        float depth, period;
        bool rebuilt;
    };
    // The first build happens even for the -1s a fresh table remembers.
    const Step steps[] = {{-1.0f, -1.0f, true}, {-1.0f, -1.0f, false}, {50.0f, 0.0f, true}, {50.0f, 0.0f, false},
                          {50.0f, 10.0f, true}, {nan, 10.0f, true},     {nan, 10.0f, true}, {50.0f, nan, true}};
    for (const Step& step : steps)
        EXPECT_EQ(table.Update(step.depth, step.period), step.rebuilt) << step.depth << " " << step.period;
    table.Invalidate();
    EXPECT_TRUE(table.Update(50.0f, nan));
}

TEST(WaveFieldMath, EvolvesBothHalvesOfThePairAndKeepsKZeroStill)
{
    const MarovaComplex a{0.3f, -0.2f}, b{0.1f, 0.4f};
    const float omega = 1.7f, t = 2.3f;
    const MarovaSpectra s = MarovaEvolveSpectrum(a, b, omega, t, 3.0f, 4.0f);
    // h = a e^(iwt) + conj(b) e^(-iwt).
    const std::complex<double> e(std::cos(omega * t), std::sin(omega * t));
    const std::complex<double> h = std::complex<double>(a.re, a.im) * e + std::conj(std::complex<double>(b.re, b.im)) * std::conj(e);
    EXPECT_NEAR(s.height.re, h.real(), 1e-6);
    EXPECT_NEAR(s.height.im, h.imag(), 1e-6);
    // Dx = i (3/5) h, Dz = i (4/5) h.
    EXPECT_NEAR(s.dx.re, -0.6 * h.imag(), 1e-6);
    EXPECT_NEAR(s.dx.im, 0.6 * h.real(), 1e-6);
    EXPECT_NEAR(s.dz.re, -0.8 * h.imag(), 1e-6);
    EXPECT_NEAR(s.dz.im, 0.8 * h.real(), 1e-6);

    const MarovaSpectra still = MarovaEvolveSpectrum(a, b, 0.0f, t, 0.0f, 0.0f);
    EXPECT_EQ(still.dx.re, 0.0f);
    EXPECT_EQ(still.dx.im, 0.0f);
    EXPECT_EQ(still.dz.re, 0.0f);
    EXPECT_EQ(still.dz.im, 0.0f);

    // Inside the grid the mirror is -k: the symmetric part is the element.
    const MarovaNyquistSpectra inside = MarovaEvolveNyquist(a, b, b, a, omega, t);
    EXPECT_NEAR(inside.symmetric.re, h.real(), 1e-6);
    EXPECT_NEAR(inside.symmetric.im, h.imag(), 1e-6);
    EXPECT_NEAR(inside.antisymmetric.re, 0.0, 1e-6);
    EXPECT_NEAR(inside.antisymmetric.im, 0.0, 1e-6);
}

// Between the cells a query gives the waves the samples hold: an 8 by 4
// field of two waves, one 4 cells long along x and one 4 cells long along y,
// is those waves anywhere, where a cell triangle's weights flattened them.
TEST(WaveFieldQueries, SampleTheCellOrTheWavesBetween)
{
    constexpr double kPi = 3.14159265358979323846;
    auto wave = [&](double x, double y) {
        return 1.5 * std::cos(2.0 * kPi * 2.0 * x / 8.0 + 0.4) + 0.5 * std::sin(2.0 * kPi * y / 4.0) + 0.25;
    };
    std::vector<float> field;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) field.push_back(static_cast<float>(wave(x, y)));
    for (float u : {0.0f, 0.03f, 0.3f, 0.5f, 0.61f, 0.97f}) {
        for (float v : {0.0f, 0.2f, 0.55f, 0.9f}) {
            EXPECT_NEAR(Plugin::SampleField(field.data(), 8, 4, u, v, true), wave(8.0 * u, 4.0 * v), 5e-4)
                << u << "," << v;
            // Without interpolation, the cell holding (u, v).
            EXPECT_EQ(Plugin::SampleField(field.data(), 8, 4, u, v, false),
                      field[static_cast<std::size_t>(4 * v) * 8 + static_cast<std::size_t>(8 * u)]);
        }
    }
    // Outside [0, 1), and without a field, nothing.
    EXPECT_EQ(Plugin::SampleField(field.data(), 8, 4, 1.0f, 0.5f, true), 0.0f);
    EXPECT_EQ(Plugin::SampleField(field.data(), 8, 4, 0.5f, 1.0f, false), 0.0f);
    EXPECT_EQ(Plugin::SampleField(field.data(), 8, 4, -0.01f, 0.5f, false), 0.0f);
    EXPECT_EQ(Plugin::SampleField(nullptr, 8, 4, 0.5f, 0.5f, false), 0.0f);
}

TEST(WaveFieldQueries, SprayOnlyAboveTheThresholdInTheModulesOrder)
{
    // 2 by 2 cells on a 10 by 20 patch; cells 1 (x 1, y 0) and 2 (x 0, y 1)
    // foam above the threshold, cell 3 exactly at it.
    const std::vector<float> height = {1, 2, 3, 4}, dx = {0, 0.5f, 0, 0}, dz = {0, 0, -1, 0},
                             foam = {0.1f, 0.7f, 0.9f, 0.6f};
    Plugin::WaveFieldCopies copies;
    copies.height = height.data();
    copies.dx = dx.data();
    copies.dz = dz.data();
    copies.foam = foam.data();
    copies.nx = copies.ny = 2;
    SprayPointVector rows, columns;
    Plugin::AppendSprayPoints(rows, copies, 10.0f, 20.0f, 0.6f, Plugin::SprayScan::RowByRow);
    Plugin::AppendSprayPoints(columns, copies, 10.0f, 20.0f, 0.6f, Plugin::SprayScan::ColumnByColumn);
    // The cell's place plus its displacement, and its height.
    const SprayPoint cell1{5.5, 0.0, 2.0}, cell2{0.0, 9.0, 3.0};
    auto same = [](const SprayPoint& a, const SprayPoint& b) { return a.x == b.x && a.y == b.y && a.height == b.height; };
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(same(rows[0], cell1) && same(rows[1], cell2)) << "row by row: y outer";
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_TRUE(same(columns[0], cell2) && same(columns[1], cell1)) << "column by column: x outer";

    copies.foam = nullptr;
    SprayPointVector none;
    Plugin::AppendSprayPoints(none, copies, 10.0f, 20.0f, 0.0f, Plugin::SprayScan::RowByRow);
    EXPECT_TRUE(none.empty());
}
