// Writes the cloud textures of the sky resource folder: the wispy cumulus
// puff, the stratocumulus particle puffs and the 4 x 4 cloud atlas here, the
// flat decks' sheets in DeckTextures.cpp. They are made from seeded value
// noise, so every build writes the same bytes.
// Usage: make_sky_textures <output folder>
#include "DeckTextures.h"
#include "TextureTools.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Density of a round puff at (u, v) in [-1, 1]^2 whose rim is frayed by noise.
double PuffDensity(const ValueNoise& noise, double u, double v, double fray)
{
    const double r = std::sqrt(u * u + v * v);
    const double n = noise.Fractal(0.5 + 0.5 * u, 0.5 + 0.5 * v, 4, 5);
    const double edge = 1.0 - fray + fray * n;
    const double t = Clamp01(1.0 - r / edge);
    return t * t * (3.0 - 2.0 * t) * (0.75 + 0.25 * n);
}

// Greyscale: luminance and alpha of the cumulus puff come from its one channel.
bool WriteWispyMetaball(const std::string& folder)
{
    const int size = 128;
    const ValueNoise noise(0x5717u);
    std::vector<std::uint8_t> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size * 2.0 - 1.0, v = (y + 0.5) / size * 2.0 - 1.0;
            pixels[y * size + x] = ToByte(PuffDensity(noise, u, v, 0.3));
        }
    return WriteTGA(folder + "/wispy-metaball.tga", size, size, 1, pixels);
}

// The stratocumulus particle puffs: a 4 x 4 atlas of round puffs, each
// frayed differently. Green is the shading, darker toward the base, and
// alpha the density.
bool WritePuffAlpha(const std::string& folder)
{
    const int cell = 64, cells = 4, size = cell * cells;
    std::vector<std::uint8_t> pixels(size * size * 4);
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            const int index = cy * cells + cx;
            const ValueNoise noise(0xa1f4u + 613u * static_cast<std::uint32_t>(index));
            const double fray = 0.25 + 0.02 * index;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const double u = (x + 0.5) / cell * 2.0 - 1.0, v = (y + 0.5) / cell * 2.0 - 1.0;
                    // Fuller than a cumulus puff: the deck's puffs are few
                    // and large, and must hide the sky where they gather.
                    const double d = PuffDensity(noise, u, v, fray);
                    const double density = d < 0.6 ? d / 0.6 * (2.0 - d / 0.6) : 1.0;
                    const double shade = 0.7 + 0.3 * Clamp01(0.5 + 0.5 * v);
                    std::uint8_t* p = &pixels[((cy * cell + y) * size + cx * cell + x) * 4];
                    p[0] = ToByte(shade); // blue
                    p[1] = ToByte(shade); // green
                    p[2] = ToByte(shade); // red
                    p[3] = ToByte(density);
                }
        }
    return WriteTGA(folder + "/puff-alpha.tga", size, size, 4, pixels);
}

// A 4 x 4 grid of differently frayed puffs. Red carries the density for the
// plain blend; green (lit from above) and alpha serve the normal blend.
bool WriteCloudAtlas(const std::string& folder)
{
    const int cell = 64, cells = 4, size = cell * cells;
    std::vector<std::uint8_t> pixels(size * size * 4);
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            const int index = cy * cells + cx;
            const ValueNoise noise(0xc10d0u + 977u * static_cast<std::uint32_t>(index));
            const double fray = 0.2 + 0.04 * index;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const double u = (x + 0.5) / cell * 2.0 - 1.0, v = (y + 0.5) / cell * 2.0 - 1.0;
                    const double density = PuffDensity(noise, u, v, fray);
                    const double lit = Clamp01(0.55 + 0.45 * std::sqrt(Clamp01(1.0 - u * u - v * v)) - 0.25 * v);
                    std::uint8_t* p = &pixels[((cy * cell + y) * size + cx * cell + x) * 4];
                    p[0] = ToByte(lit);
                    p[1] = ToByte(lit);
                    p[2] = ToByte(density);
                    p[3] = ToByte(density);
                }
        }
    return WriteTGA(folder + "/CloudAtlas.tga", size, size, 4, pixels);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sky_textures <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!WriteWispyMetaball(folder) || !WritePuffAlpha(folder) || !WriteCloudAtlas(folder) ||
        !WriteDeckTextures(folder)) {
        std::fprintf(stderr, "make_sky_textures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
