// The scene's one wind drives the sky and the sea: the clouds drift and the
// waves run downwind, the same way in the world (x east, z south).
#include "support/HeadlessScene.h"
#include "support/WorldDeck.h"

#include <Marova/Ocean.h>
#include <Marova/Vector3.h>
#include <Welkara/Atmosphere.h>
#include <Welkara/AtmosphericConditions.h>
#include <Welkara/CloudLayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Flow {
    double east = 0, south = 0;
    double Speed() const { return std::hypot(east, south); }
};

// The velocity that best carries the sea's height field from one instant to
// the next (least squares of h_t + v . grad h = 0 over a patch): a weighted
// mean of the phase velocities, pointing where the waves run.
Flow WaveFlow(Marova::Ocean& ocean, double time)
{
    constexpr int n = 96;
    constexpr double step = 2.0, dt = 0.1;
    constexpr double west = 40000, north = -90000; // open water, far off the coast
    auto heights = [&](double at) {
        ocean.UpdateSimulation(at, nullptr);
        std::vector<double> h(n * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                float height = 0;
                Marova::Vector3 normal;
                const Marova::Vector3 above(west + j * step, 500.0, north + i * step);
                EXPECT_TRUE(ocean.GetHeight(above, Marova::Vector3(0, -1, 0), height, normal, false, false, true,
                                            true, nullptr, false, nullptr));
                h[i * n + j] = height;
            }
        return h;
    };
    const std::vector<double> a = heights(time), b = heights(time + dt);
    auto mean = [&](int i, int j) { return 0.5 * (a[i * n + j] + b[i * n + j]); };
    double xx = 0, xz = 0, zz = 0, xt = 0, zt = 0;
    for (int i = 1; i < n - 1; ++i)
        for (int j = 1; j < n - 1; ++j) {
            const double gx = (mean(i, j + 1) - mean(i, j - 1)) / (2 * step);
            const double gz = (mean(i + 1, j) - mean(i - 1, j)) / (2 * step);
            const double ht = (b[i * n + j] - a[i * n + j]) / dt;
            xx += gx * gx;
            xz += gx * gz;
            zz += gz * gz;
            xt -= gx * ht;
            zt -= gz * ht;
        }
    const double det = xx * zz - xz * xz;
    return Flow{(xt * zz - zt * xz) / det, (xx * zt - xz * xt) / det};
}

TEST(WavesAndClouds, RunDownwindTogether)
{
    std::uint32_t now = 9000000;
    HeadlessOptions options;
    options.interactive = true;
    options.clock = [&now] { return now; };
    HeadlessScene view;
    std::string error;
    ASSERT_TRUE(view.Open(160, 90, error, options)) << error;
    Environment& scene = view.Scene();
    Welkara::Atmosphere* sky = scene.GetAtmosphere();
    Marova::Ocean* ocean = scene.GetOcean();
    ASSERT_NE(ocean, nullptr);

    Welkara::CloudLayer* deck = AddDeckFixedInTheWorld(sky);
    ASSERT_NE(deck, nullptr);

    // Where a wind from each heading blows, as a unit vector.
    const struct {
        double heading;
        double east, south;
    } winds[] = {
        {0, 0, 1},
        {90, -1, 0},
        {225, M_SQRT1_2, -M_SQRT1_2},
    };
    // Within 10 degrees: the waves' spread about the wind leaves their mean
    // a degree or two off it.
    const double cosTolerance = std::cos(10.0 * M_PI / 180.0);
    for (const auto& wind : winds) {
        scene.SetWind(wind.heading, 10);
        view.Frame();
        double east0 = 0, south0 = 0, east1 = 0, south1 = 0;
        deck->GetLayerPosition(&east0, &south0, nullptr);
        now += 10000;
        view.Frame();
        deck->GetLayerPosition(&east1, &south1, nullptr);
        const Flow clouds{(east1 - east0) / 10, (south1 - south0) / 10};
        EXPECT_NEAR(clouds.east, 10 * wind.east, 1e-3) << wind.heading;
        EXPECT_NEAR(clouds.south, 10 * wind.south, 1e-3) << wind.heading;

        // Waves of a 10 m/s wind run at metres a second (the peak's phase
        // speed is about 12 m/s, shorter waves are slower).
        const Flow waves = WaveFlow(*ocean, 100.0);
        EXPECT_GT(waves.Speed(), 3.0) << wind.heading;
        EXPECT_GT((waves.east * wind.east + waves.south * wind.south) / waves.Speed(), cosTolerance)
            << "wind from " << wind.heading << ": waves run " << waves.east << " east, " << waves.south
            << " south (m/s)";
    }
}

} // namespace
