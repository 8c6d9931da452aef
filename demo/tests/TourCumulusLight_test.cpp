// The tour's cumulus drawn headless at the gallery's size, by afternoon and
// at sunset: the light through each cloud changes without thin dark stripes
// along the puff layers, where the shaded half of a cloud's base layer lay
// under the sunlit layer above it.
#include "support/TourPictures.h"

#include <Welkara/CloudLayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TourPictures;

// What the clouds of a view show of their light: the pixels they cover, and
// among them those of thin dark stripes and of dark specks.
struct CloudLight {
    int cloud = 0;
    int stripes = 0;
    int specks = 0;
    double StripeShare() const { return cloud ? static_cast<double>(stripes) / cloud : 0.0; }
    double SpeckShare() const { return cloud ? static_cast<double>(specks) / cloud : 0.0; }
};

// The corner of the overlay's logo (top right), drawn over the clouds.
constexpr int kLogoLeft = 495;
constexpr int kLogoBottom = 80;

// A dark pixel stands this many levels below its surroundings.
constexpr double kDark = 16.0;

// The brightest cloud pixel of the steps from (x, y), one to reach pixels
// on, along (dx, dy); -1 without one.
double Brightest(const Brightness& frame, const std::vector<char>& isCloud, int x, int y, int dx, int dy, int reach)
{
    double brightest = -1.0;
    for (int i = 1; i <= reach; ++i) {
        const int u = x + i * dx, v = y + i * dy;
        if (u < 0 || v < 0 || u >= kWidth || v >= kHeight || !isCloud[v * kWidth + u]) break;
        brightest = std::max(brightest, frame.At(u, v));
    }
    return brightest;
}

// A speck: a dark dot up to three pixels wide, the ring of pixels two away
// brighter by 12 levels on average and by 6 at least straight left, right,
// above and below.
bool IsSpeck(const Brightness& frame, int x, int y)
{
    if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) return false;
    const double centre = frame.At(x, y);
    for (const auto& [dx, dy] : {std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}})
        if (frame.At(x + dx, y + dy) < centre + 6.0) return false;
    double ring = 0.0;
    for (int i = -2; i <= 2; ++i)
        ring += frame.At(x + i, y - 2) + frame.At(x + i, y + 2) + (i > -2 && i < 2 ? frame.At(x - 2, y + i) + frame.At(x + 2, y + i) : 0.0);
    return ring / 16.0 >= centre + 12.0;
}

CloudLight Measure(const Brightness& clouds, const Brightness& sky)
{
    std::vector<char> isCloud(kWidth * kHeight, 0), trough(kWidth * kHeight, 0);
    CloudLight light;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (clouds.Difference(sky, x, y) > 12.0) {
                isCloud[y * kWidth + x] = 1;
                ++light.cloud;
            }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The overlay's logo is no cloud.
            if (!isCloud[y * kWidth + x] || (x >= kLogoLeft && y < kLogoBottom)) continue;
            light.specks += IsSpeck(clouds, x, y);
            // Darker than the cloud within four rows above and below it.
            const double dark = clouds.At(x, y) + kDark;
            if (Brightest(clouds, isCloud, x, y, 0, -1, 4) >= dark && Brightest(clouds, isCloud, x, y, 0, 1, 4) >= dark)
                trough[y * kWidth + x] = 1;
        }
    // A stripe runs on across at least twelve columns.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth;) {
            if (!trough[y * kWidth + x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < kWidth && trough[y * kWidth + end]) ++end;
            if (end - x >= 12) light.stripes += end - x;
            x = end;
        }
    return light;
}

class TourCumulusLight : public TourPictureTest {
protected:
    void SetUp() override { Open("cirrus,cumulus,stratocumulus,cumulonimbus"); }

    // The step's view as the gallery draws it, measured against the same
    // view without the cumulus.
    CloudLight At(int step, int intoStep, const std::string& name)
    {
        RunTo(step, intoStep);
        const Brightness clouds(Settle());
        view.Save(name);
        Welkara::CloudLayer* deck = Scene().GetTourCumulus();
        if (!deck) {
            ADD_FAILURE() << "no cumulus deck";
            return {};
        }
        deck->SetEnabled(false, 0, nullptr, false);
        const Brightness sky(Settle(1));
        deck->SetEnabled(true, 0, nullptr, true);
        const CloudLight light = Measure(clouds, sky);
        std::printf("%s: %d cloud pixels, stripes %.2f %%, specks %.2f %%\n", name.c_str(), light.cloud,
                    100.0 * light.StripeShare(), 100.0 * light.SpeckShare());
        return light;
    }
};

TEST_F(TourCumulusLight, NoDarkStripesAlongTheCloudBasesNorSpecksBetweenThePuffs)
{
    // With the bases lit by the sun's share alone, stripes covered 2.37 % of
    // the afternoon's cloud and 1.00 % of the sunset's. Puffs whose rims were
    // frayed to half their radius left the darker puffs behind them showing
    // through as specks on 0.29 % of the afternoon's cloud.
    const struct {
        int step, intoStep;
        const char* name;
        double mostStripes, mostSpecks;
    } views[] = {{22, 1100, "cumulus-afternoon", 0.02, 0.002}, {36, 600, "cumulus-sunset", 0.007, 0.002}};
    for (const auto& v : views) {
        const CloudLight light = At(v.step, v.intoStep, v.name);
        EXPECT_GT(light.cloud, kWidth * kHeight / 10) << v.name;
        EXPECT_LT(light.StripeShare(), v.mostStripes) << v.name;
        EXPECT_LT(light.SpeckShare(), v.mostSpecks) << v.name;
    }
}

} // namespace
