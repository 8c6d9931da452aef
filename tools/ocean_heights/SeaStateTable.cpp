#include "SeaStateTable.h"

#include <Marova/Configuration.h>
#include <Marova/WindFetch.h>

#include "environment/SeaFrameAt.h"
#include "water/FFTWaterModel.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace OceanHeights {

namespace {

constexpr double kGravity = 9.81;
constexpr double kFetch = 100000.0; // the JONSWAP column's fetch, metres

struct Sea {
    double hs = -1.0;   // negative when the model cannot be made
    double crest = 0.0; // highest elevation seen
    double margin = 0.0; // the model's displacement bound, which the projected grid leaves around the view
};

// Hs = 4 sigma of the heights of every cell of the field under the
// environment's wind, the variance averaged over a few instants (a single
// instant beats between opposite wave vectors).
Sea MeasureCurrentSea(Marova::Environment* environment, Marova::WaterModelType type)
{
    Sea sea;
    Marova::FFTWaterModel model(environment, type, 0);
    if (!model.Initialize(Marova::WaterModelInitRecord{}, false)) return sea;
    const int cells = model.GetDimensionX() * model.GetDimensionY();
    double variance = 0.0;
    const double times[] = {1.0, 7.3, 19.1, 42.7, 95.3};
    for (double time : times) {
        model.Update(time, Marova::SeaFrameAt(*environment, nullptr));
        const float* displacement = model.GetDisplacementArray();
        double sum = 0.0, squares = 0.0;
        for (int u = 0; u < cells; ++u) {
            const double h = displacement[3 * u + 2];
            sum += h;
            squares += h * h;
            sea.crest = std::fmax(sea.crest, h);
        }
        const double mean = sum / cells;
        variance += squares / cells - mean * mean;
    }
    sea.hs = 4.0 * std::sqrt(variance / (sizeof(times) / sizeof(times[0])));
    sea.margin = model.GetDisplacementBound();
    return sea;
}

void SetWind(Marova::Environment* environment, double speed, double fetch)
{
    environment->ClearWindFetches();
    Marova::WindFetch wind;
    wind.SetWind(speed, 0.0);
    wind.SetFetchLength(fetch);
    environment->AddWindFetch(wind, false);
}

Sea Measure(Marova::Environment* environment, Marova::WaterModelType type, double speed, double fetch)
{
    SetWind(environment, speed, fetch);
    return MeasureCurrentSea(environment, type);
}

void UseTile(const std::string& size)
{
    Marova::Configuration::Set("fft-grid-size-x", size.c_str());
    Marova::Configuration::Set("fft-grid-size-y", size.c_str());
}

// Fully developed sea (Pierson-Moskowitz): Hs = 0.21 U^2 / g.
double FullyDevelopedHs(double speed) { return 0.21 * speed * speed / kGravity; }

// Fetch-limited JONSWAP: Hs = 0.0016 U sqrt(F / g), no higher than a fully
// developed sea.
double FetchLimitedHs(double speed, double fetch)
{
    return std::fmin(0.0016 * speed * std::sqrt(fetch / kGravity), FullyDevelopedHs(speed));
}

// The WMO sea-state code's probable wave height for the Beaufort force of
// this wind (10 m wind speed).
double ProbableHeight(double speed)
{
    const double upper[] = {0.2, 1.5, 3.3, 5.4, 7.9, 10.7, 13.8, 17.1, 20.7, 24.4, 28.4, 32.6};
    const double height[] = {0.0, 0.1, 0.2, 0.6, 1.0, 2.0, 3.0, 4.0, 5.5, 7.0, 9.0, 11.5, 14.0};
    int force = 0;
    while (force < 12 && speed >= upper[force]) ++force;
    return height[force];
}

void PrintWindTable(Marova::Environment* environment)
{
    const double speeds[] = {3, 4, 5, 6, 8, 10, 12, 15, 18, 21, 25};
    const char* tiles[] = {"1024", "256", "4096"};
    std::printf("Significant wave height Hs = 4 sigma (m) of the simulated field against wind speed U (m/s).\n"
                "PM ref: 0.21 U^2/g. JONSWAP ref: 0.0016 U sqrt(F/g), F = %.0f km, capped at PM ref.\n"
                "WMO: probable height of the Beaufort force; max: Environment::GetMaximumWaveHeight.\n",
                kFetch / 1000.0);
    for (const char* tile : tiles) {
        UseTile(tile);
        int points = 128;
        Marova::Configuration::GetInt("fft-grid-dimension-x", &points);
        std::printf("\nTile %s m, %d-point grid%s; winds whose peak would span fewer than 3 cells get a half,\n"
                    "a quarter... of it\n", tile, points, std::string(tile) == "1024" ? " (the default)" : "");
        std::printf("%5s %9s %9s %9s %9s %9s %9s %9s %6s %6s\n", "U", "Phillips", "PM", "PM ref", "JONSWAP",
                    "JON ref", "JON/PM*", "PM crest", "WMO", "max");
        for (double speed : speeds) {
            const double phillips = Measure(environment, Marova::PHILLIPS, speed, 0.0).hs;
            const Sea pm = Measure(environment, Marova::PIERSON_MOSKOWITZ, speed, 0.0);
            const double jonswap = Measure(environment, Marova::JONSWAP, speed, kFetch).hs;
            // JONSWAP at a fetch far beyond full development.
            const double longFetch = Measure(environment, Marova::JONSWAP, speed, 1e8).hs;
            SetWind(environment, speed, 0.0);
            std::printf("%5.1f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %6.1f %6.1f\n", speed, phillips, pm.hs,
                        FullyDevelopedHs(speed), jonswap, FetchLimitedHs(speed, kFetch),
                        longFetch / FullyDevelopedHs(speed), pm.crest, ProbableHeight(speed),
                        environment->GetMaximumWaveHeight());
        }
    }
    std::printf("\nJON/PM*: JONSWAP Hs at a 100,000 km fetch over the PM ref (full development caps it at 1).\n"
                "PM crest: the highest elevation of the Pierson-Moskowitz field at those instants.\n");
}

// The library's own sea states (Environment::SimulateSeaState) against the
// margin the projected grid leaves for their waves.
void PrintBeaufortTable(Marova::Environment* environment)
{
    double clip = 4.0;
    Marova::Configuration::GetDouble("grid-clip-factor", &clip);
    std::printf("\nBeaufort sea states (Environment::SimulateSeaState), each on a tile about 8 times its\n"
                "peak wavelength. max: GetMaximumWaveHeight. margin: the water model's displacement bound at\n"
                "the default choppiness, which the projector leaves for the waves (without a water model it\n"
                "leaves max x grid-clip-factor, %.1f).\n", clip);
    std::printf("%5s %6s %6s %6s %9s %9s %9s %9s %9s %9s\n", "force", "U", "tile", "max", "PM Hs", "PM crest",
                "PM margin", "JON Hs", "JON crest", "JON margin");
    for (int force = 1; force <= 12; ++force) {
        environment->SimulateSeaState(force, 0.0, false);
        double speed = 0.0, direction = 0.0, fetch = 0.0;
        environment->GetWind(Marova::Vector3(), speed, direction, fetch);
        // A fully developed sea peaks at a wavelength of about 0.88 U^2.
        int tile = 64;
        while (tile < 4096 && tile < 8.0 * 0.88 * speed * speed) tile *= 2;
        UseTile(std::to_string(tile));
        const double maximum = environment->GetMaximumWaveHeight();
        const Sea pm = MeasureCurrentSea(environment, Marova::PIERSON_MOSKOWITZ);
        const Sea jonswap = Measure(environment, Marova::JONSWAP, speed, kFetch);
        std::printf("%5d %6.1f %6d %6.1f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", force, speed, tile, maximum, pm.hs,
                    pm.crest, pm.margin, jonswap.hs, jonswap.crest, jonswap.margin);
    }
    std::printf("JON: JONSWAP over a %.0f km fetch.\n", kFetch / 1000.0);
}

} // namespace

void PrintSeaStateTable(Marova::Environment* environment)
{
    PrintWindTable(environment);
    PrintBeaufortTable(environment);
}

} // namespace OceanHeights
