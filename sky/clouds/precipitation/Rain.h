#pragma once
// Rain: nine drop sizes from 1 to 5 mm. Each streak is textured with one of
// 50 pre-rendered images, chosen by the angle between the fall and the view
// (five view classes) and by the drop's oscillation (ten phases, run through
// the texture matrix at the drop size's oscillation period), and tinted by a
// per-image brightness from "rain/normalized_env_max.txt".
#include "StreakPrecipitation.h"

namespace Welkara {

class Rain : public StreakPrecipitation {
public:
    static constexpr int kSizes = 9;
    static constexpr int kViewClasses = 5;
    static constexpr int kOscillations = 10;

    // Reads the "rain-..." keys and "rain/normalized_env_max.txt", loads the
    // images "rain/cv<angle>_osc<n>.TGA" and seeds around the camera.
    Rain(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* stream);

    const Color& GetStreakScale(int index) const { return streakScale[index]; }
    double GetOscillationPeriod(int size) const { return oscillationPeriods[size]; }
    double GetViewClassCosine(int viewClass) const { return viewClassCosines[viewClass]; }

protected:
    void ImageFileName(int index, char* name, std::size_t size) const override;
    int ImageBase(int viewClass) const override { return kOscillations * viewClass; }
    Color ImageColor(int image, const Color& light) const override;
    double SizeAlpha(int size, double streakLength) const override;
    void BeginSize(int size, double t) override;
    void EndSizes() override;
    void RereadSettings() override;

private:
    Color streakScale[kViewClasses * kOscillations];
    double viewClassCosines[kViewClasses] = {};
    double oscillationPeriods[kSizes] = {};
    double constantAlpha = 0.0;
    double brightness = 1.0;
};

// Brightness of the 50 streak images from the text of
// "rain/normalized_env_max.txt": five lines (view classes 0 to 4), each with
// up to ten numbers (oscillations 0 to 9) separated by blanks, tabs or line
// ends, read in the "C" locale; value v gives (v, v, v, 1). Numbers after the
// tenth on a line and lines after the fifth are ignored, and only the first
// 1023 characters of a line are read. Entries not given keep their value.
void ReadStreakBrightness(const char* text, Color scale[50]);

// The period (s) of a drop's shape oscillation: f = sqrt(0.5824 / (4 pi^2 x
// 1000 x a^3)) with a = (1 + 0.5 i) mm in metres.
double DropOscillationPeriod(int size);

} // namespace Welkara
