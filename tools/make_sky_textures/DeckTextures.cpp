#include "DeckTextures.h"

#include "TextureTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Shader = double (*)(double u, double v, std::uint32_t seed);

bool WriteGrey(const std::string& path, int size, std::uint32_t seed, Shader shade)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels[y * size + x] = ToByte(shade((x + 0.5) / size, (y + 0.5) / size, seed));
    return WriteTGA(path, size, size, 1, pixels);
}

// Long thin strands combed along one axis (x when alongX), bent by a slow
// warp, brightening and fading along their length, gathered in broad
// patches.
double CirrusStrands(double u, double v, std::uint32_t seed, bool alongX, int octaves)
{
    const ValueNoise warpU(seed ^ 0x1111u), warpV(seed ^ 0x2222u), strands(seed), along(seed ^ 0x6666u),
        patches(seed ^ 0x3333u);
    const double wu = u + 0.05 * (warpU.Fractal(u, v, 4, 8, 3) - 0.5);
    const double wv = v + 0.05 * (warpV.Fractal(u, v, 8, 4, 3) - 0.5);
    const double fine = alongX ? strands.Fractal(wu, wv, 6, 64, octaves) : strands.Fractal(wu, wv, 64, 6, octaves);
    const double strand = SmoothStep(0.45, 0.8, fine);
    const double length = alongX ? along.Fractal(u, v, 16, 4, 3) : along.Fractal(u, v, 4, 16, 3);
    const double broad = patches.Fractal(u, v, 4, 4);
    return std::pow(strand, 1.2) * SmoothStep(0.3, 0.65, length) * SmoothStep(0.3, 0.6, broad);
}

double Cirrus(double u, double v, std::uint32_t seed)
{
    return CirrusStrands(u, v, seed, true, 4);
}

double CirrusAcross(double u, double v, std::uint32_t seed)
{
    return CirrusStrands(u, v, seed, false, 4);
}

double CirrusFine(double u, double v, std::uint32_t seed)
{
    return CirrusStrands(u, v, seed, true, 6);
}

// Small rounded puffs on a jittered grid, their rows rippling, in broad
// patches.
double CirroCumulus(double u, double v, std::uint32_t seed)
{
    constexpr int kCells = 96;
    const ValueNoise jitter(seed), patches(seed ^ 0x4444u);
    const double x = u * kCells, y = v * kCells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    double density = 0.0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int i = cx + dx, j = cy + dy;
            // Lattice values at the cell's corner point, wrapping with the texture.
            const double ox = jitter.At(i, j, kCells), oy = jitter.At(i + 0.5, j + 0.5, kCells);
            const double size = jitter.At(i + 0.25, j + 0.75, kCells);
            const double px = i + 0.2 + 0.6 * ox, py = j + 0.2 + 0.6 * oy;
            const double radius = 0.45 + 0.3 * size;
            const double d2 = ((x - px) * (x - px) + (y - py) * (y - py)) / (radius * radius);
            if (d2 < 1.0) density = std::max(density, std::sqrt(1.0 - d2) * (0.5 + 0.5 * size));
        }
    const double broad = patches.Fractal(u, v, 6, 6);
    return density * SmoothStep(0.32, 0.58, broad);
}

// Soft billows over the whole range of grey.
double Stratus(double u, double v, std::uint32_t seed)
{
    const ValueNoise billows(seed);
    return Clamp01((billows.Fractal(u, v, 4, 5) - 0.5) * 2.6 + 0.5);
}

} // namespace

bool WriteDeckTextures(const std::string& folder)
{
    // The sheets span a whole deck, tens of kilometres: fine detail needs
    // many texels.
    return WriteGrey(folder + "/cirrus.tga", 512, 0xc1005u, &Cirrus) &&
           WriteGrey(folder + "/cirrus2.tga", 512, 0xc1006u, &CirrusAcross) &&
           WriteGrey(folder + "/cirrus-hires.tga", 1024, 0xc1005u, &CirrusFine) &&
           WriteGrey(folder + "/cirrocumulus.tga", 768, 0xcc001u, &CirroCumulus) &&
           WriteGrey(folder + "/stratus.tga", 256, 0x5747u, &Stratus);
}
