#pragma once
// What the sky texture generators share: tileable value noise and an
// uncompressed TGA writer.
#include <cstdint>
#include <string>
#include <vector>

// Smooth value noise on an integer lattice that wraps every `period` cells,
// so a texture tiles when its size is a multiple of the period.
class ValueNoise {
public:
    explicit ValueNoise(std::uint32_t seed) : seed_(seed) {}

    // The lattice wraps every periodX cells along x and periodY along y.
    double At(double x, double y, int periodX, int periodY) const;
    double At(double x, double y, int period) const { return At(x, y, period, period); }

    // Sum of octaves in [0, 1]; u and v in [0, 1). Each octave doubles both
    // periods and halves the weight.
    double Fractal(double u, double v, int basePeriodX, int basePeriodY, int octaves) const;
    double Fractal(double u, double v, int basePeriod, int octaves) const
    {
        return Fractal(u, v, basePeriod, basePeriod, octaves);
    }

private:
    double Lattice(int x, int y, int periodX, int periodY) const;

    std::uint32_t seed_;
};

double Clamp01(double x);
std::uint8_t ToByte(double x);
// Hermite step from 0 at edge0 to 1 at edge1.
double SmoothStep(double edge0, double edge1, double x);

// Uncompressed TGA, rows bottom to top as the header's origin says;
// `pixels` is given top row first, as B, G, R(, A) or grey bytes.
bool WriteTGA(const std::string& path, int width, int height, int bytesPerPixel, const std::vector<std::uint8_t>& pixels);
