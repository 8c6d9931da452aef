#pragma once
// Sleet: six pellet sizes from 0.5 to 3 mm, built like the rain with ten
// images of one view, a fixed colour and alpha, and every size drawn. Its
// streaks are exposed for "sleet-streak-frame-time" alone, 0 by default, so
// pellets show at the minimum on-screen size.
#include "StreakPrecipitation.h"

namespace Welkara {

class Sleet : public StreakPrecipitation {
public:
    static constexpr int kSizes = 6;
    static constexpr int kImages = 10;

    // Reads the "sleet-..." keys, loads "sleet/cv0_osc<n>.TGA" and seeds
    // around the camera.
    Sleet(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* stream);

protected:
    void ImageFileName(int index, char* name, std::size_t size) const override;
    int ImageBase(int) const override { return 0; }
    Color ImageColor(int, const Color& light) const override { return Color(light.r, light.g, light.b, alpha); }
    double SizeAlpha(int, double) const override { return alpha; }

private:
    float alpha = 0.7f;
};

} // namespace Welkara
