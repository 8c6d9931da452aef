// The tour's thunderhead steps drawn headless at the gallery's size: the far
// land under the horizon beside the storm, where the terrain ends before the
// horizon does. Each test saves its pictures beside its run folder.
#include "support/HeadlessScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A frame's brightness, rows from the top.
class Brightness {
public:
    explicit Brightness(const std::vector<std::uint8_t>& rgba) : rgba_(rgba) {}
    double At(int x, int y) const { return (Channel(x, y, 0) + Channel(x, y, 1) + Channel(x, y, 2)) / 3.0; }

private:
    double Channel(int x, int y, int c) const
    {
        return rgba_[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4 + c];
    }
    std::vector<std::uint8_t> rgba_;
};

class TourThunderhead : public ::testing::Test {
protected:
    void Open(const char* decks)
    {
        HeadlessOptions options;
        options.runTour = true;
        options.clock = [this] { return now; };
        std::string error;
        ASSERT_TRUE(DeckChoice::Parse(decks, options.decks, error)) << error;
        ASSERT_TRUE(view.Open(kWidth, kHeight, error, options)) << error;
    }

    Environment& Scene() { return view.Scene(); }

    std::vector<std::uint8_t> Settle(int frames = 3)
    {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < frames; ++i) {
            now += 100;
            pixels = view.Frame();
        }
        return pixels;
    }

    // Ticks the tour's clock until the step fires, then on to its picture.
    void RunTo(int step, int intoStep)
    {
        for (int tick = 0; tick < 40000; ++tick) {
            now += 50;
            if (Scene().AdvanceTour() && Scene().GetTourStep() == step) {
                now += intoStep;
                return;
            }
        }
        FAIL() << "step " << step << " never came";
    }

    std::uint32_t now = 9000000;
    HeadlessScene view;
};

TEST_F(TourThunderhead, TheFarLandMeetsTheSkyWithoutADarkBand)
{
    // Without the sea the view out past the terrain's southern edge, 24 km
    // off, showed the sky box under the horizon: a grey band (rows 218 to
    // 228 from the top, x 190 to 330) some 45 levels darker than the sky
    // above and the land below.
    Open("");
    RunTo(39, 3100);
    const Brightness frame(Settle());
    view.Save("far-land-at-the-thunderhead");
    double deepest = 0.0;
    int deepestX = -1, deepestRow = -1;
    for (int x = 190; x <= 330; ++x)
        for (int y = 190; y < 250; ++y) {
            double above = 0.0, below = 0.0;
            for (int u = 180; u < y; ++u) above = std::max(above, frame.At(x, u));
            for (int u = y + 1; u < 260; ++u) below = std::max(below, frame.At(x, u));
            const double dip = std::min(above, below) - frame.At(x, y);
            if (dip > deepest) {
                deepest = dip;
                deepestX = x;
                deepestRow = y;
            }
        }
    EXPECT_LT(deepest, 8.0) << "levels darker than the sky above and the land below at x " << deepestX << ", row "
                            << deepestRow;
}

} // namespace
