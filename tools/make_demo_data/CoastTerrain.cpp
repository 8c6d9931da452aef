#include "CoastTerrain.h"

#include "Pi.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>

namespace {

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double Bump(double offset, double width)
{
    const double t = offset / width;
    return std::exp(-t * t);
}

// Perlin noise in about [-1, 1]; each seed is another field.
double Noise(double x, double y, int seed)
{
    return stb_perlin_noise3_seed(static_cast<float>(x), static_cast<float>(y), 0.5f, 0, 0, 0, seed);
}

// Octaves of noise, each twice as fine and half as strong, in about [-1, 1].
double Fbm(double x, double y, int octaves, int seed)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(x, y, seed) * weight;
        total += weight;
        x *= 2.03;
        y *= 2.03;
        weight *= 0.5;
    }
    return sum / total;
}

// Sharp crests where the noise crosses zero, in [0, 1]: mountain ridges.
double Ridges(double x, double y, int octaves, int seed)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        const double ridge = 1.0 - std::abs(Noise(x, y, seed));
        sum += ridge * ridge * weight;
        total += weight;
        x *= 2.03;
        y *= 2.03;
        weight *= 0.5;
    }
    return sum / total;
}

// Distance from p to the segment from a to b, in the plane.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Where the open sea begins (metres north of the tiles' southern edge) along x.
double CoastLine(double x)
{
    return 69500.0 + 6500.0 * Bump(x - 118000.0, 14000.0) + 3500.0 * Bump(x - 36000.0, 7000.0) +
           900.0 * std::sin(x / 3300.0 + 2.1) + 1200.0 * Fbm(x / 9000.0, 3.7, 3, 1);
}

struct Island {
    double x, north, radius;
};
constexpr Island kIslands[] = {
    {79000.0, 85500.0, 2600.0}, {102000.0, 89000.0, 3600.0}, {40500.0, 86500.0, 1900.0}, {125000.0, 92000.0, 2400.0}};

} // namespace

double CoastTerrain::CoastDistance(double x, double north) const
{
    return CoastLine(x) + 450.0 * Fbm(x / 2500.0, north / 2500.0, 4, 2) - north;
}

double CoastTerrain::SoundDistance(double x, double north) const
{
    // The sound runs from the open sea south to about 6 km from the tiles'
    // southern edge, passing a few kilometres east of the first camera, and
    // widens towards its mouth.
    constexpr double kHead = 6000.0;
    const double along = std::max(north, kHead);
    const double width = (1400.0 + 450.0 * Noise(along / 5000.0, 0.3, 3)) * SmoothStep(kHead, 11000.0, along) +
                         3200.0 * SmoothStep(53000.0, 69000.0, along);
    const double centre =
        64600.0 + 1600.0 * std::sin((along - 17222.0) / 7500.0) + 700.0 * std::sin(along / 2900.0 + 0.4);
    const double ragged = 250.0 * std::min(1.0, width / 800.0) * Fbm(x / 1800.0, north / 1800.0, 3, 4);
    // Beyond its head the distance is to the head itself, so the land around
    // it has no seam.
    return std::hypot(x - centre, along - north) - width + ragged;
}

double CoastTerrain::ArmDistance(double x, double north) const
{
    // An arm of the sound running east-south-east from its east shore,
    // across the view the scene gives the user (south-east from the camera
    // at (68091, -36952)): water between the near and the far hills. It
    // widens from its mouth to a round head.
    constexpr double kMouthX = 65000.0, kMouthNorth = 31000.0, kHeadX = 86000.0, kHeadNorth = 27500.0;
    const double dx = kHeadX - kMouthX, dn = kHeadNorth - kMouthNorth;
    const double t = std::clamp(((x - kMouthX) * dx + (north - kMouthNorth) * dn) / (dx * dx + dn * dn), 0.0, 1.0);
    const double bend = 1200.0 * std::sin(t * kPi) + 500.0 * std::sin(t * 9.0 + 1.0);
    const double width = 1300.0 + 1700.0 * t + 300.0 * Noise(t * 4.0, 0.7, 9);
    const double ragged = 300.0 * Fbm(x / 1700.0, north / 1700.0, 3, 10);
    return std::hypot(x - (kMouthX + t * dx), north - (kMouthNorth + t * dn + bend)) - width + ragged;
}

double CoastTerrain::IslandDistance(double x, double north) const
{
    double best = -1e9;
    int seed = 5;
    for (const Island& island : kIslands) {
        const double dx = x - island.x, dn = north - island.north;
        const double radius = island.radius * (1.0 + 0.35 * Fbm(dx / 1500.0, dn / 1500.0, 3, seed++));
        best = std::max(best, radius - std::hypot(dx, dn));
    }
    return best;
}

double CoastTerrain::Lowland(double x, double north) const
{
    // Around the first camera and under the fly-through over the sound.
    const double around = Bump(std::hypot(x - 57500.0, north - 18500.0), 9000.0);
    const double along = Bump(SegmentDistance(x, north, 60134.0, 17222.0, 73710.0, 22931.0), 4500.0);
    // Between the user's camera and the arm, and along the arm.
    const double arm = Bump(SegmentDistance(x, north, 68091.0, 36952.0, 84000.0, 28500.0), 7000.0);
    return std::max({around, along, arm});
}

double CoastTerrain::ShoreDistance(double x, double north) const
{
    const double mainland = std::min({CoastDistance(x, north), SoundDistance(x, north), ArmDistance(x, north)});
    return std::max(mainland, IslandDistance(x, north));
}

CoastTerrain::Point CoastTerrain::Sample(double x, double z) const
{
    const double north = -z;
    const double shore = ShoreDistance(x, north);
    if (shore <= 0.0)
        return {0.0f, shore};
    const double lowland = Lowland(x, north);

    const double hills = 220.0 * (0.5 + 0.5 * Fbm(x / 5200.0, north / 5200.0, 5, 8)) * (1.0 - 0.65 * lowland);
    const double band = SmoothStep(3000.0, 16000.0, north) * (1.0 - SmoothStep(52000.0, 64000.0, north));
    const double massif = SmoothStep(0.30, 0.62, 0.5 + 0.5 * Noise(x / 26000.0, north / 26000.0, 6) + 0.25 * band);
    const double mask = massif * SmoothStep(1500.0, 11000.0, shore) * (1.0 - lowland);
    const double mountains = 2500.0 * mask * std::pow(Ridges(x / 11000.0, north / 11000.0, 6, 7), 1.5);

    // Beaches rise gently from the water before the hills begin.
    const double beach = 0.6 + 0.004 * std::min(shore, 300.0);
    return {static_cast<float>(beach + SmoothStep(0.0, 2200.0, shore) * (hills + mountains)), shore};
}
