/*
 * Builds repeating noise fields and stores finished pixels as images. Fractal sums At over
 * octaves, At blends four Lattice values, and Lattice hashes the wrapped cell with the seed, so
 * equal arguments give equal values and no state changes between calls. The generators shape the
 * noise, quantise it with ToByte and pass the whole buffer to WriteTGA.
 */
#include "TextureTools.h"

#include <cmath>
#include <cstdio>

namespace {

// Its slope is zero at 0 and 1, so the noise shows no crease where neighbouring cells meet.
double Fade(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double ValueNoise::At(double x, double y, int periodX, int periodY) const
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = Fade(x - x0);
    const double fy = Fade(y - y0);
    const double a = Lattice(x0, y0, periodX, periodY), b = Lattice(x0 + 1, y0, periodX, periodY);
    const double c = Lattice(x0, y0 + 1, periodX, periodY), d = Lattice(x0 + 1, y0 + 1, periodX, periodY);
    return (a + (b - a) * fx) * (1.0 - fy) + (c + (d - c) * fx) * fy;
}

double ValueNoise::Fractal(double u, double v, int basePeriodX, int basePeriodY, int octaves) const
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    int periodX = basePeriodX, periodY = basePeriodY;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * At(u * periodX, v * periodY, periodX, periodY);
        total += weight;
        weight *= 0.5;
        periodX *= 2;
        periodY *= 2;
    }
    // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that keeps the result in [0, 1].
    // Needs at least one octave, or this is 0 / 0.
    return sum / total;
}

double ValueNoise::Lattice(int x, int y, int periodX, int periodY) const
{
    // % keeps a negative sign, hence the second wrap: -1 with period 96 stays -1, then becomes 95.
    x = ((x % periodX) + periodX) % periodX;
    y = ((y % periodY) + periodY) % periodY;
    std::uint32_t h = seed_ ^ (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffu) / 65535.0;
}

double Clamp01(double x)
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

std::uint8_t ToByte(double x)
{
    return static_cast<std::uint8_t>(Clamp01(x) * 255.0 + 0.5);
}

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

bool WriteTGA(const std::string& path, int width, int height, int bytesPerPixel, const std::vector<std::uint8_t>& pixels)
{
    std::uint8_t header[18] = {};
    header[2] = bytesPerPixel == 1 ? 3 : 2;
    header[12] = static_cast<std::uint8_t>(width & 0xff);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xff);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = static_cast<std::uint8_t>(bytesPerPixel * 8);
    header[17] = static_cast<std::uint8_t>((bytesPerPixel == 4 ? 8 : 0) | 0x20); // alpha bits, top-left origin

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, sizeof(header), 1, file) == 1 &&
              std::fwrite(pixels.data(), pixels.size(), 1, file) == 1;
    // fclose comes first so the file is closed even after a failed write; its own result counts
    // because buffered bytes may only be written here.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
