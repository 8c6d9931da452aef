#pragma once
// The tour drawn headless at the gallery's size on the test's own clock, for
// the tests that look at a step's picture as the gallery draws it, and a
// frame's brightness to look with.
#include "support/HeadlessScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TourPictures {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// A frame's brightness, 0 to 255, rows from the top.
class Brightness {
public:
    explicit Brightness(const std::vector<std::uint8_t>& rgba) : rgba_(rgba) {}
    double At(int x, int y) const { return (Channel(x, y, 0) + Channel(x, y, 1) + Channel(x, y, 2)) / 3.0; }
    // Mean over the three channels of |this - other| at the pixel.
    double Difference(const Brightness& other, int x, int y) const
    {
        double sum = 0.0;
        for (int c = 0; c < 3; ++c) sum += std::fabs(Channel(x, y, c) - other.Channel(x, y, c));
        return sum / 3.0;
    }

private:
    double Channel(int x, int y, int c) const
    {
        return rgba_[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4 + c];
    }
    std::vector<std::uint8_t> rgba_;
};

// One run of the tour on its own clock.
class TourRun {
public:
    // The tour with the decks named as the command line names them.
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

class TourPictureTest : public ::testing::Test, public TourRun {
};

} // namespace TourPictures
