/*
 * Supplies what sets rain apart from the other streak particles: its drop sizes, streak images,
 * brightness table and transparency. The constructor prepares the tables and calls the base
 * class's Build, then reads the brightness file. Images are numbered by view class times
 * oscillations plus oscillation, and file names and brightness entries both follow that numbering.
 * BeginSize sets a texture matrix for one drop size, and EndSizes removes it after the last.
 */
#include "Rain.h"

#include "OffsetTable.h"
#include "PrecipitationShaders.h"

#include "core/ConfigValue.h"

#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Extension/Renderer.h>
#include <Welkara/ResourceLoader.h>
#include <Welkara/ThreadCameraStreamData.h>

#include <HalvanePlatform/NumberParse.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Welkara {

namespace {

// Entry i is 1.0 + 0.5 * i, which DropOscillationPeriod computes again from the index, so the two
// must change together.
const double kRainSizesMm[Rain::kSizes] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Expects one line per view class with up to ten values; the third value on the second line lands
// in scale[12]. Missing values leave their entries as they were, and an empty line still uses up a
// view class. At most 1023 characters of a line are read.
void ReadStreakBrightness(const char* text, Color scale[50])
{
    if (!text) return;
    const char* line = text;
    for (int viewClass = 0; viewClass < 5 && *line; ++viewClass) {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        const std::string read(line, std::min<std::size_t>(length, 1023));
        std::size_t at = 0;
        for (int oscillation = 0; oscillation < 10; ++oscillation) {
            while (at < read.size() && IsSeparator(read[at])) ++at;
            if (at >= read.size()) break;
            const float v = static_cast<float>(Platform::ParseDouble(read.c_str() + at));
            scale[viewClass * 10 + oscillation] = Color(v, v, v, 1.0f);
            while (at < read.size() && !IsSeparator(read[at])) ++at;
        }
        // After a last line without a newline this points at the terminating zero, which ends the
        // loop.
        line = end ? end + 1 : line + length;
    }
}

// The period grows with the 1.5th power of the drop size: index 0 (0.001 m) gives about 0.0082 s,
// index 8 (0.005 m) about 0.092 s.
double DropOscillationPeriod(int size)
{
    const double a = (1.0 + 0.5 * size) * 0.001;
    const double f = std::sqrt(0.5824 / (4.0 * Pi() * Pi() * 1000.0 * a * a * a));
    return 1.0 / f;
}

Rain::Rain(const FrameContext* context, const Vector3& cameraPosition, ThreadCameraStreamData* s)
    : StreakPrecipitation(context, s,
                          Kind{"rain", "Rain", kRainSizesMm, kSizes, kViewClasses * kOscillations, "textures_buffer",
                               "particles_buffer", &RainOffsetTable()})
{
    // Has to precede the reading of the file, which fills in just the entries it has values for.
    for (Color& c : streakScale) c = Color(0.0f, 0.0f, 0.0f, 1.0f);
    Configuration::GetDouble("rain-constant-alpha", constantAlpha);
    alphaThreshold = ConfigDouble("rain-alpha-threshold", 0.01);
    Configuration::GetDouble("rain-velocity-factor", velocityFactor);
    // Class 0 stands for 90 degrees (cosine 0), class 1 for 70 degrees (0.342), so the cosines
    // rise with the class.
    for (int k = 0; k < kViewClasses; ++k) viewClassCosines[k] = std::cos(DegreesToRadians(90.0 - 20.0 * k));
    for (int i = 0; i < kSizes; ++i) oscillationPeriods[i] = DropOscillationPeriod(i);

    PrecipitationShaders* shaders = s ? s->GetPrecipitationShaders() : nullptr;
    Build(cameraPosition, shaders ? &shaders->GetRainLocations() : nullptr, true, "Welkara::Rain Streak Texture");

    ResourceLoader* loader = GetProcessResourceLoader();
    char* text = nullptr;
    unsigned size = 0;
    if (loader && loader->LoadResource("rain/normalized_env_max.txt", &text, &size, true)) {
        ReadStreakBrightness(text, streakScale);
        loader->FreeResource(text);
    } else if (loader) {
        // Every streak is then black.
        loader->NoteUnusableResource("rain/normalized_env_max.txt");
    }
}

void Rain::ImageFileName(int index, char* name, std::size_t size) const
{
    // With ten oscillations per class, image 23 is "rain/cv40_osc3.TGA".
    std::snprintf(name, size, "rain/cv%d_osc%d.TGA", 20 * (index / kOscillations), index % kOscillations);
}

Color Rain::ImageColor(int image, const Color& light) const
{
    const Color& s = streakScale[image];
    return Color(s.r * light.r, s.g * light.g, s.b * light.b, s.a * light.a);
}

// A positive constant alpha overrides the calculation. The negated test sends zero, negative and
// NaN lengths to 1.0 before the division. Otherwise longer streaks are fainter: a size of 2.0 mm
// over a length of 0.1 gives 0.04 at brightness 1.
double Rain::SizeAlpha(int size, double streakLength) const
{
    if (constantAlpha > 0.0) return constantAlpha;
    if (!(streakLength > 0.0)) return 1.0;
    return 2.0 * dropSizes[static_cast<std::size_t>(size)] * 0.001 / streakLength * brightness;
}

void Rain::BeginSize(int size, double t)
{
    // The streak runs through t / period of the drop's oscillation.
    Matrix4 texture;
    // Scales the second texture coordinate: a step of 1/60 s at size 0 covers about two periods,
    // so the image repeats about twice along the streak.
    texture.elem[1][1] = t / oscillationPeriods[size];
    renderer->SetTextureMatrix(texture);
}

void Rain::EndSizes()
{
    // BeginSize replaces the matrix rather than multiplying it, so one reset after the last size
    // is enough.
    renderer->SetTextureMatrix(Matrix4());
}

// The alpha threshold and velocity factor are not read again here and keep the values from
// construction.
void Rain::RereadSettings()
{
    brightness = ConfigDouble("rain-streak-brightness", 1.0);
    Configuration::GetBool("rain-streak-camera-coords", streakCameraCoords);
    Configuration::GetFloat("rain-streak-width-multiplier", streakWidthMultiplier);
    Configuration::GetDouble("rain-constant-alpha", constantAlpha);
}

} // namespace Welkara
