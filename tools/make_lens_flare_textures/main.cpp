// Writes the lens flare's images into the "lensflare" folder of the sky
// resources: grey shapes on black (the flare adds them to the frame and tints
// them with each element's colour), drawn with smooth edges so that the
// quads show no square outline.
//
//   black.tga        the occlusion billboard's image
//   hex.tga          a hexagonal aperture ghost with a brighter rim
//   Flare1-6.tga     round ghosts: a soft glow, a thin halo ring, a disc, a
//                    bright core with a long falloff, a small spark, and a
//                    disc with a brighter rim
//   Shine1-10.tga    the sun's shine: fine radial streaks, a different seeded
//                    pattern in each, faded toward the rim
//
// Usage: make_lens_flare_textures <sky resource folder>
#include "Pi.h"
#include "TgaImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

double Clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// 1 inside, 0 outside, over about one pixel around the edge at distance d = r.
double Edge(double d, double r)
{
    return Clamp01((r - d) * kSize / 2.0 + 0.5);
}

// A grey image of the function of the pixel centre's (x, y) in [-1, 1].
bool WriteGrey(const std::string& path, int size, const std::function<double(double, double)>& value)
{
    TgaImage image(size, size, 3);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            const double x = (column + 0.5) / size * 2.0 - 1.0;
            const double y = (row + 0.5) / size * 2.0 - 1.0;
            const float grey = static_cast<float>(Clamp01(value(x, y)));
            image.Set(column, row, grey, grey, grey);
        }
    return image.Write(path);
}

// Distance to the centre in the metric of a regular hexagon of inradius 1
// with flat top and bottom.
double HexagonDistance(double x, double y)
{
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double angle = kPi / 2.0 + k * kPi / 3.0;
        d = std::max(d, std::fabs(x * std::cos(angle) + y * std::sin(angle)));
    }
    return d;
}

double Hexagon(double x, double y)
{
    const double d = HexagonDistance(x, y);
    // Inradius 0.8: the corners stay inside the image.
    const double inside = Edge(d, 0.8);
    const double rim = std::exp(-std::pow((d - 0.76) / 0.05, 2.0));
    return inside * (0.35 + 0.15 * d) + 0.45 * rim;
}

double SoftGlow(double r)
{
    return std::exp(-r * r * 6.0) * Edge(r, 1.0);
}

double HaloRing(double r)
{
    return 0.8 * std::exp(-std::pow((r - 0.8) / 0.06, 2.0)) * Edge(r, 0.98);
}

double Disc(double r)
{
    return 0.55 * Edge(r, 0.85) * (0.8 + 0.2 * r);
}

double BrightCore(double r)
{
    return Clamp01(0.04 / (r * r + 0.04)) * (1.0 - r) * Edge(r, 1.0);
}

double Spark(double r)
{
    return std::exp(-r * r * 40.0);
}

double RimmedDisc(double r)
{
    return Edge(r, 0.8) * 0.3 + 0.6 * std::exp(-std::pow((r - 0.76) / 0.05, 2.0)) * Edge(r, 0.95);
}

// A small deterministic generator, so every build writes the same bytes.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xffffffu) / double(0x1000000);
    }

private:
    std::uint32_t state_;
};

// Radial streaks of random angle, width and strength around a bright centre.
std::function<double(double, double)> Shine(int index)
{
    Random random(static_cast<std::uint32_t>(index) + 17u);
    struct Streak {
        double angle, width, strength;
    };
    std::vector<Streak> streaks(48);
    for (Streak& s : streaks) s = {random.Next() * 2.0 * kPi, 0.004 + random.Next() * 0.02, 0.3 + random.Next() * 0.7};
    return [streaks](double x, double y) {
        const double r = std::hypot(x, y);
        const double theta = std::atan2(y, x);
        double streak = 0.0;
        for (const Streak& s : streaks) {
            double d = std::fabs(theta - s.angle);
            d = std::min(d, 2.0 * kPi - d);
            streak = std::max(streak, s.strength * std::exp(-std::pow(d / s.width, 2.0)));
        }
        const double fade = std::pow(Clamp01(1.0 - r), 1.5);
        return fade * (0.25 * std::exp(-r * r * 30.0) + streak);
    };
}

std::function<double(double, double)> Radial(double (*profile)(double))
{
    return [profile](double x, double y) { return profile(std::hypot(x, y)); };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_lens_flare_textures <sky resource folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += "lensflare/";

    bool ok = WriteGrey(folder + "black.tga", 16, [](double, double) { return 0.0; }) &&
              WriteGrey(folder + "hex.tga", kSize, Hexagon);
    double (*const flares[])(double) = {SoftGlow, HaloRing, Disc, BrightCore, Spark, RimmedDisc};
    for (int i = 0; ok && i < 6; ++i)
        ok = WriteGrey(folder + "Flare" + std::to_string(i + 1) + ".tga", kSize, Radial(flares[i]));
    for (int i = 0; ok && i < 10; ++i)
        ok = WriteGrey(folder + "Shine" + std::to_string(i + 1) + ".tga", kSize, Shine(i));
    if (!ok) {
        std::fprintf(stderr, "make_lens_flare_textures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
