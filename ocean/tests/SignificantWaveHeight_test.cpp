// The simulated sea against the published sea-state relations: the
// significant wave height Hs = 4 sigma of the surface elevation, measured
// over the whole field, for the three spectra at several tile sizes.
#include "support/WaterModelFixture.h"

#include <Marova/Configuration.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Marova;

namespace {

constexpr double kG = 9.81;

// Fully developed sea (Pierson-Moskowitz): Hs = 0.21 U^2 / g.
double FullyDevelopedHs(double wind) { return 0.21 * wind * wind / kG; }

// Fetch-limited JONSWAP, Hs = 0.0016 U sqrt(F / g), capped at full
// development; no fetch is a fully developed sea.
double PublishedHs(double wind, double fetch)
{
    if (fetch == 0.0) return FullyDevelopedHs(wind);
    return std::fmin(0.0016 * wind * std::sqrt(fetch / kG), FullyDevelopedHs(wind));
}

class SignificantWaveHeight : public WaterModelFixture {
protected:
    void UseTile(float metres)
    {
        const std::string size = std::to_string(metres);
        Configuration::Set("fft-grid-size-x", size.c_str());
        Configuration::Set("fft-grid-size-y", size.c_str());
    }

    // 4 sigma of the heights of every cell, the variance averaged over a few
    // instants: at one instant the waves at k and -k beat.
    double MeasureHs()
    {
        const int cells = model->GetDimensionX() * model->GetDimensionY();
        double variance = 0.0;
        const double times[] = {1.0, 7.3, 19.1, 42.7, 95.3};
        for (double time : times) {
            EXPECT_TRUE(model->Update(time, nullptr));
            double sum = 0.0, squares = 0.0;
            for (int u = 0; u < cells; ++u) {
                const double h = model->GetDisplacementArray()[3 * u + 2];
                sum += h;
                squares += h * h;
            }
            variance += squares / cells - (sum / cells) * (sum / cells);
        }
        return 4.0 * std::sqrt(variance / 5.0);
    }
};

struct SeaCase {
    WaterModelType type;
    double wind;    // m/s
    double fetch;   // m, 0 for none
    float tile;     // m
    int quality;
};

std::ostream& operator<<(std::ostream& out, const SeaCase& c)
{
    return out << "type " << c.type << ", " << c.wind << " m/s, fetch " << c.fetch << " m, tile " << c.tile
               << " m, quality " << c.quality;
}

class SeaStates : public SignificantWaveHeight, public testing::WithParamInterface<SeaCase> {};

// Each tile holds the seas whose peak wavelength (about 0.88 U^2 for a fully
// developed sea) lies between 4 cells and half the tile; inside that range Hs
// follows the relations within 15 %, whatever the tile and grid. The shipped
// 1024 m tile holds 6 to 25 m/s.
TEST_P(SeaStates, HsFollowsThePublishedRelations)
{
    const SeaCase c = GetParam();
    UseTile(c.tile);
    MakeModel(c.type, c.quality);
    SetWind(c.wind, 0.4, c.fetch);
    const double expected = PublishedHs(c.wind, c.fetch);
    EXPECT_NEAR(MeasureHs() / expected, 1.0, 0.15) << "expected Hs " << expected << " m";
}

INSTANTIATE_TEST_SUITE_P(
    WindsAndTiles, SeaStates,
    testing::Values(SeaCase{PIERSON_MOSKOWITZ, 3.0, 0.0, 256.0f, 0}, SeaCase{PIERSON_MOSKOWITZ, 5.0, 0.0, 256.0f, 0},
                    SeaCase{PIERSON_MOSKOWITZ, 8.0, 0.0, 1024.0f, 0},
                    SeaCase{PIERSON_MOSKOWITZ, 12.0, 0.0, 1024.0f, 0},
                    SeaCase{PIERSON_MOSKOWITZ, 12.0, 0.0, 1024.0f, 2}, // 256 x 256: same sea
                    SeaCase{PIERSON_MOSKOWITZ, 18.0, 0.0, 1024.0f, 0},
                    SeaCase{PIERSON_MOSKOWITZ, 25.0, 0.0, 4096.0f, 0}, SeaCase{PHILLIPS, 4.0, 0.0, 256.0f, 0},
                    SeaCase{PHILLIPS, 10.0, 0.0, 1024.0f, 0}, SeaCase{PHILLIPS, 21.0, 0.0, 4096.0f, 0},
                    // 100 km of fetch: fully developed at 3 m/s, fetch-limited above.
                    SeaCase{JONSWAP, 3.0, 1e5, 256.0f, 0}, SeaCase{JONSWAP, 10.0, 1e5, 1024.0f, 0},
                    SeaCase{JONSWAP, 15.0, 1e5, 1024.0f, 0}, SeaCase{JONSWAP, 25.0, 1e5, 1024.0f, 0},
                    SeaCase{JONSWAP, 12.0, 2e4, 256.0f, 0},
                    // A fetch far beyond full development grows no higher.
                    SeaCase{JONSWAP, 12.0, 1e8, 1024.0f, 0}));

// A confused sea (Douglas swell state 9) is the same wind's sea from every
// direction: no more and no less energy.
TEST_F(SignificantWaveHeight, ConfusedSeaIsAsHighAsTheDirectedOne)
{
    for (WaterModelType type : {PIERSON_MOSKOWITZ, JONSWAP}) {
        MakeModel(type);
        environment->SimulateSeaState(6.0, 0.0, false);
        const double directed = MeasureHs();
        MakeModel(type);
        environment->SetDouglasSeaScale(6, 0.0f, 9, 0.0f, false);
        ASSERT_TRUE(environment->IsConfusedSea());
        EXPECT_NEAR(MeasureHs() / directed, 1.0, 0.1) << type;
    }
}

} // namespace
