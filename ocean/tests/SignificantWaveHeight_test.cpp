// The simulated sea against the published sea-state relations: the
// significant wave height Hs = 4 sigma of the surface elevation, measured
// over the whole field, for the three spectra at several tile sizes.
#include "support/WaterModelFixture.h"

#include <Marova/Configuration.h>
#include <Marova/Ocean.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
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
    // instants: at one instant the waves at k and -k beat. Also the highest
    // crest or deepest trough seen, and the largest sideways displacement.
    double MeasureHs(double* highest = nullptr, double* sideways = nullptr)
    {
        const int cells = model->GetDimensionX() * model->GetDimensionY();
        double variance = 0.0;
        const double times[] = {1.0, 7.3, 19.1, 42.7, 95.3};
        for (double time : times) {
            EXPECT_TRUE(model->Update(time, Frame()));
            double sum = 0.0, squares = 0.0;
            for (int u = 0; u < cells; ++u) {
                const float* cell = model->GetDisplacementArray() + 3 * u;
                const double h = cell[2];
                sum += h;
                squares += h * h;
                if (highest) *highest = std::max(*highest, std::fabs(h));
                if (sideways) *sideways = std::max(*sideways, std::hypot(double(cell[0]), double(cell[1])));
            }
            variance += squares / cells - (sum / cells) * (sum / cells);
        }
        return 4.0 * std::sqrt(variance / 5.0);
    }

    // The root-mean-square slope of the surface, from the normals of every
    // cell at one instant.
    double MeasureSlope()
    {
        EXPECT_TRUE(model->Update(3.7, Frame()));
        const int cells = model->GetDimensionX() * model->GetDimensionY();
        double squares = 0.0;
        for (int u = 0; u < cells; ++u) {
            const float* n = model->GetSlopeFoamArray() + 4 * u;
            squares += (n[0] * n[0] + n[1] * n[1]) / (n[2] * n[2]);
        }
        return std::sqrt(squares / cells);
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

// The shipped 1,024 m tile of 128 points, as a host gets it: in light airs
// the model synthesises the sea on a half, a quarter... of the tile, so the
// wind's peak does not fall between the grid's points. Hs follows the fully
// developed relation within 25 % from 3 m/s (Beaufort 2) up and within 12 %
// from 6 m/s up, where the tile stays the configured one.
TEST_F(SignificantWaveHeight, TheShippedTileHoldsLightAirsAndGales)
{
    struct Wind {
        double speed;     // m/s
        double tolerance; // of Hs against 0.21 U^2 / g
        float tile;       // the tile the sea is synthesised on, m
    };
    const Wind winds[] = {{3.0, 0.25, 256.0f}, {4.0, 0.25, 512.0f}, {5.0, 0.25, 512.0f}, {6.0, 0.12, 1024.0f},
                          {10.0, 0.12, 1024.0f}, {18.0, 0.12, 1024.0f}, {25.0, 0.12, 1024.0f}};
    for (const Wind& wind : winds) {
        SCOPED_TRACE(testing::Message() << wind.speed << " m/s");
        UseTile(1024.0f);
        MakeModel(PIERSON_MOSKOWITZ);
        SetWind(wind.speed, 0.4);
        EXPECT_NEAR(MeasureHs() / FullyDevelopedHs(wind.speed), 1.0, wind.tolerance);
        float x = 0.0f, y = 0.0f;
        model->GetGridSize(x, y);
        EXPECT_EQ(x, wind.tile);
        EXPECT_EQ(y, wind.tile);
    }
}

// Douglas sea state 2: a 2.4 m/s breeze's wavelets (peak 4.9 m) beside a
// 200 m swell. Holding four swells, the tile stays 1,024 m, whose 8 m cells
// hold none of the wavelets, and the sea is the swell's alone; the tile
// halves to one that still holds the swell, and the wavelets are there.
TEST_F(SignificantWaveHeight, ALightAirKeepsItsWaveletsBesideALongSwell)
{
    UseTile(1024.0f);
    MakeModel(JONSWAP);
    environment->SetDouglasSeaScale(0, 0.0f, 2, 0.0f, false);
    const double swell = MeasureSlope();
    MakeModel(JONSWAP);
    environment->SetDouglasSeaScale(2, 0.0f, 2, 0.0f, false);
    const double sea = MeasureSlope();
    float x = 0.0f, y = 0.0f;
    model->GetGridSize(x, y);
    EXPECT_EQ(x, 256.0f);
    EXPECT_EQ(model->GetSwellBins().size(), 1u);
    EXPECT_GT(sea, 2.0 * swell) << "rms slope of the swell alone " << swell;
}

// The margin the projected grid leaves for the waves comes from the sea the
// model holds: its height deviation, from the spectrum, must be the field's
// (Hs within 10 %), its crests must stay inside the bound, and choppy waves
// must move no point sideways further than the bound allows. Calm seas,
// Beaufort 3 to 12, fetch-limited and swell-only seas, at the default
// choppiness and at the demo's 1.3.
TEST_F(SignificantWaveHeight, DisplacementBoundHoldsTheSeasWaves)
{
    struct Sea {
        WaterModelType type;
        double beaufort;  // -1: the wind below
        double wind;      // m/s
        double fetch;     // m
        float tile;       // m
        float swell;      // m, a swell of 150 m wavelength on top
        float choppiness;
    };
    const Sea seas[] = {{PIERSON_MOSKOWITZ, 3, 0, 0, 256.0f, 0.0f, 0.2f},
                        {PIERSON_MOSKOWITZ, 6, 0, 0, 1024.0f, 0.0f, 1.3f},
                        {PIERSON_MOSKOWITZ, 9, 0, 0, 4096.0f, 0.0f, 0.2f},
                        {PIERSON_MOSKOWITZ, 12, 0, 0, 4096.0f, 0.0f, 1.3f},
                        {JONSWAP, -1, 10.0, 1e5, 1024.0f, 0.0f, 1.3f},
                        {JONSWAP, 12, 0, 0, 4096.0f, 0.0f, 0.2f},
                        {JONSWAP, -1, 0.0, 0, 1024.0f, 2.0f, 0.2f}};
    for (const Sea& sea : seas) {
        SCOPED_TRACE(testing::Message() << "type " << sea.type << ", Beaufort " << sea.beaufort << ", wind "
                                        << sea.wind << ", swell " << sea.swell << ", choppiness " << sea.choppiness);
        UseTile(sea.tile);
        MakeModel(sea.type);
        environment->ClearSwells();
        if (sea.beaufort >= 0)
            environment->SimulateSeaState(sea.beaufort, 0.4, false);
        else
            SetWind(sea.wind, 0.4, sea.fetch);
        if (sea.swell > 0.0f) environment->AddSwell(150.0f, sea.swell, 0.3f, 0.0f, false);
        model->SetChoppiness(sea.choppiness);
        double highest = 0.0, sideways = 0.0;
        const double hs = MeasureHs(&highest, &sideways);
        const double bound = model->GetDisplacementBound();
        const double crestBound = bound / (1.0 + sea.choppiness);
        ASSERT_GT(hs, 0.0);
        EXPECT_NEAR(crestBound / 1.25 / hs, 1.0, 0.1) << "Hs " << hs << " m, bound " << bound << " m";
        EXPECT_LE(highest, crestBound) << "Hs " << hs << " m";
        EXPECT_LE(sideways, crestBound * sea.choppiness);
    }
}

TEST_F(SignificantWaveHeight, DisplacementBoundOfACalmSeaIsZeroAndUnknownBeforeTheFirstUpdate)
{
    MakeModel(JONSWAP);
    EXPECT_LT(model->GetDisplacementBound(), 0.0);
    environment->ClearWindFetches();
    ASSERT_TRUE(model->Update(1.0, Frame()));
    EXPECT_GE(model->GetDisplacementBound(), 0.0);
    EXPECT_LT(model->GetDisplacementBound(), 1e-6); // the spectrum's precision floor
    // Without sideways displacement the bound is the crests alone.
    Configuration::Set("fft-enable-choppiness", "no");
    MakeModel(JONSWAP);
    SetWind(10.0, 0.4, 1e5);
    model->SetChoppiness(1.3f);
    double highest = 0.0;
    const double hs = MeasureHs(&highest);
    EXPECT_NEAR(model->GetDisplacementBound() / 1.25 / hs, 1.0, 0.1);
}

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

// The heights a host asks of the ocean without a renderer (Ocean::GetHeight
// at high resolution, 41 x 41 points 97.3 m apart, five instants) spread as
// the field does, within 10 %, at every wind, and so follow the published
// relation as the field does. Between the cells the query weighed a cell
// triangle, which flattens waves a few cells long: the light seas, whose peak
// spans 3 to 6 cells of the tile picked for them, came out a third low
// (Hs 0.13, 0.22 and 0.42 m at 3, 4 and 5 m/s for fields of 0.18, 0.31 and
// 0.54 m; published 0.19, 0.34 and 0.54 m), 6 to 8 m/s a fifth.
TEST_F(SignificantWaveHeight, QueriedHeightsSpreadAsTheField)
{
    struct Wind {
        double speed;     // m/s
        double tolerance; // of Hs against 0.21 U^2 / g, as the field's
    };
    const Wind winds[] = {{3.0, 0.25}, {4.0, 0.25}, {5.0, 0.25}, {6.0, 0.12}, {8.0, 0.12}, {12.0, 0.12}};
    for (const Wind& wind : winds) {
        SCOPED_TRACE(testing::Message() << wind.speed << " m/s");
        UseTile(1024.0f);
        SetWind(wind.speed, 0.4);
        std::unique_ptr<Ocean> ocean(Ocean::Create(environment, PIERSON_MOSKOWITZ, true, false, 0));
        ASSERT_NE(ocean, nullptr);
        const auto* water = dynamic_cast<const FFTWaterModel*>(ocean->GetWaterModel());
        ASSERT_NE(water, nullptr);
        double queried = 0.0, field = 0.0;
        for (double time : {1.0, 7.3, 19.1, 42.7, 95.3}) {
            ocean->UpdateSimulation(time, nullptr);
            double sum = 0.0, squares = 0.0;
            for (int i = 0; i < 41; ++i)
                for (int j = 0; j < 41; ++j) {
                    float height = 0.0f;
                    Vector3 normal;
                    ASSERT_TRUE(ocean->GetHeight(Vector3(97.3 * i, 97.3 * j, 100.0), Vector3(0, 0, -1), height, normal,
                                                 false, false, true, true, nullptr, false, nullptr));
                    sum += height;
                    squares += double(height) * height;
                }
            queried += squares / (41 * 41) - (sum / (41 * 41)) * (sum / (41 * 41));
            const int cells = water->GetDimensionX() * water->GetDimensionY();
            sum = squares = 0.0;
            for (int u = 0; u < cells; ++u) {
                const double h = water->GetDisplacementArray()[3 * u + 2];
                sum += h;
                squares += h * h;
            }
            field += squares / cells - (sum / cells) * (sum / cells);
        }
        const double queriedHs = 4.0 * std::sqrt(queried / 5.0), fieldHs = 4.0 * std::sqrt(field / 5.0);
        EXPECT_NEAR(queriedHs / fieldHs, 1.0, 0.10) << "queried " << queriedHs << " m, field " << fieldHs << " m";
        EXPECT_NEAR(queriedHs / FullyDevelopedHs(wind.speed), 1.0, wind.tolerance) << "queried " << queriedHs << " m";
    }
}

} // namespace
