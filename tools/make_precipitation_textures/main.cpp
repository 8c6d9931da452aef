// Writes the images of rain, snow, sleet and virga into the sky resources,
// with the rain streaks' brightness table:
//
//   rain/cv<a>_osc<n>.TGA      a falling drop's streak seen at view angle a
//                              (0, 20, 40, 60, 80 degrees from the side to
//                              along the fall) in oscillation phase n (0-9):
//                              a bright thread across the image whose
//                              highlights run along it once per image height,
//                              so that the image repeats along a streak
//   rain/normalized_env_max.txt the brightness of each of those 50 images
//   rain/rain-shaft.tga        the virga's shaft: fine vertical streaks that
//                              thin out toward the sides and fade out
//                              downward, each at its own height
//   snow/Snowflake.TGA         a six-armed flake with a soft rim
//   sleet/cv0_osc<n>.TGA       a round ice pellet whose highlight turns with n
//
// Every image is white or grey with its shape in the alpha channel; the
// particle programs tint them with the light.
//
// Usage: make_precipitation_textures <sky resource folder>
#include "Pi.h"
#include "TgaImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {


double Clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// A white image whose alpha is the function of the pixel centre's (u, v) in
// [0, 1] (v up the image); the colour keeps a faint trace of the shape so
// that fixed-function drawing without alpha still shows it.
bool WriteShape(const std::string& path, int width, int height, const std::function<double(double, double)>& alpha)
{
    TgaImage image(width, height, 4);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double u = (column + 0.5) / width, v = (row + 0.5) / height;
            const float a = static_cast<float>(Clamp01(alpha(u, v)));
            const float grey = 0.75f + 0.25f * a;
            image.Set(column, row, grey, grey, grey, a);
        }
    return image.Write(path);
}

// The streak of a drop seen at view class k in phase n. Seen from the side
// (k = 0) the drop draws a thin thread; seen more nearly along its fall the
// thread widens. The oscillation moves two highlights along the streak.
double RainStreak(int k, int n, double u, double v)
{
    const double width = 0.10 + 0.05 * k;
    const double across = std::exp(-std::pow((u - 0.5) / width, 2.0));
    const double phase = 2.0 * kPi * (v + 0.1 * n);
    const double along = 0.55 + 0.3 * std::pow(std::cos(phase), 2.0) + 0.15 * std::cos(2.0 * phase + 0.3 * k);
    return across * along;
}

// Brightness of the streak images: drops seen along their fall catch more of
// the sky's light; the oscillation varies it a little.
double RainBrightness(int k, int n)
{
    const double byView[5] = {0.70, 0.76, 0.83, 0.91, 1.0};
    return byView[k] * (0.92 + 0.08 * std::cos(2.0 * kPi * n / 10.0));
}

double Snowflake(double u, double v)
{
    const double x = u * 2.0 - 1.0, y = v * 2.0 - 1.0;
    const double r = std::hypot(x, y), theta = std::atan2(y, x);
    // Six arms with side branches, on a soft round core.
    const double arm = std::pow(std::fabs(std::cos(3.0 * theta)), 24.0);
    const double branch = std::pow(std::fabs(std::cos(3.0 * theta + kPi / 6.0)), 8.0) *
                          std::exp(-std::pow((r - 0.55) / 0.15, 2.0));
    const double core = std::exp(-r * r * 12.0);
    const double rim = Clamp01((0.95 - r) * 20.0);
    return rim * Clamp01(core + 0.9 * arm * (1.0 - 0.5 * r) + 0.6 * branch);
}

double SleetPellet(int n, double u, double v)
{
    const double x = u * 2.0 - 1.0, y = v * 2.0 - 1.0;
    const double r = std::hypot(x, y);
    const double body = Clamp01((0.85 - r) * 12.0) * (0.6 + 0.2 * (1.0 - r));
    const double angle = 2.0 * kPi * n / 10.0;
    const double hx = 0.35 * std::cos(angle), hy = 0.35 * std::sin(angle);
    const double highlight = std::exp(-(std::pow(x - hx, 2.0) + std::pow(y - hy, 2.0)) * 25.0);
    return Clamp01(body + 0.4 * highlight);
}

// Fine vertical streaks of a few fixed widths and phases, strongest in the
// middle of the shaft and thinning out as sin^2 toward its sides, so that
// shafts side by side at half their width add up to an even curtain. The
// shaft hangs from the cloud's base, so it starts
// at once at the top; it thins out downward, its streaks ending at their own
// heights between a quarter and three quarters of the way up, so that shafts
// side by side fade out along a ragged line rather than end on one.
double RainShaft(double u, double v)
{
    double streaks = 0.0;
    for (int i = 0; i < 9; ++i) {
        const double frequency = 7.0 + 5.0 * i;
        const double offset = 0.37 * i * i;
        streaks += 0.5 + 0.5 * std::sin(2.0 * kPi * (u * frequency + offset) + 3.0 * std::sin(v * (2.0 + i)));
    }
    streaks /= 9.0;
    const double sides = std::pow(std::sin(kPi * u), 2.0);
    const double top = Clamp01((1.0 - v) * 15.0);
    const double end =
        0.47 + 0.15 * std::sin(2.0 * kPi * (1.7 * u + 0.2)) + 0.08 * std::sin(2.0 * kPi * (4.3 * u + 0.6));
    const double t = Clamp01((v - end + 0.15) / 0.35);
    const double bottom = t * t * (3.0 - 2.0 * t);
    return sides * top * bottom * (0.45 + 0.55 * streaks);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_precipitation_textures <sky resource folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';

    bool ok = true;
    std::ofstream table(folder + "rain/normalized_env_max.txt");
    for (int k = 0; ok && k < 5; ++k) {
        for (int n = 0; ok && n < 10; ++n) {
            const std::string name = folder + "rain/cv" + std::to_string(20 * k) + "_osc" + std::to_string(n) + ".TGA";
            ok = WriteShape(name, 16, 64, [k, n](double u, double v) { return RainStreak(k, n, u, v); });
            char value[32];
            std::snprintf(value, sizeof value, "%s%.4f", n ? " " : "", RainBrightness(k, n));
            table << value;
        }
        table << "\n";
    }
    ok = ok && static_cast<bool>(table);
    ok = ok && WriteShape(folder + "rain/rain-shaft.tga", 64, 256, RainShaft);
    ok = ok && WriteShape(folder + "snow/Snowflake.TGA", 64, 64, Snowflake);
    for (int n = 0; ok && n < 10; ++n)
        ok = WriteShape(folder + "sleet/cv0_osc" + std::to_string(n) + ".TGA", 32, 32,
                        [n](double u, double v) { return SleetPellet(n, u, v); });
    if (!ok) {
        std::fprintf(stderr, "make_precipitation_textures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
