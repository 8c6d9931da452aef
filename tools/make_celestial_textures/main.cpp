// make_celestial_textures: writes the sun, radial glow and 30 moon-phase
// images the sky draws as billboards, as uncompressed TGA files into the
// folder given, each plain (24-bit, black where empty, for additive blending)
// and with alpha (32-bit, for alpha blending).
//
// Sizes follow how the sky scales the billboards: the sun's disc spans 71 of
// the image's 128 pixels (the billboard is 128/71 of the sun's width), the
// moon's disc 1/1.024 of its image. Moon image n (1 to 30) shows the phase at
// the middle of the n-th thirtieth of the lunar month, lit from +x while
// waxing and from -x while waning; the sky turns it toward the sun.
#include "Pi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

struct Image {
    std::vector<float> rgba = std::vector<float>(kSize * kSize * 4, 0.0f);
    void Set(int x, int y, float r, float g, float b, float a)
    {
        float* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
};

unsigned char Byte(float v)
{
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool Write(const std::string& path, const Image& image, bool alpha)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = kSize & 0xFF, header[13] = kSize >> 8;
    header[14] = kSize & 0xFF, header[15] = kSize >> 8;
    header[16] = alpha ? 32 : 24;
    header[17] = alpha ? 8 : 0;  // alpha bits
    std::vector<unsigned char> bytes(header, header + sizeof header);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const float* p = &image.rgba[i];
        // The plain image carries its coverage in the colour.
        const float scale = alpha ? 1.0f : p[3];
        bytes.push_back(Byte(p[2] * scale));
        bytes.push_back(Byte(p[1] * scale));
        bytes.push_back(Byte(p[0] * scale));
        if (alpha) bytes.push_back(Byte(p[3]));
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Pixel centre in [-1, 1] across the image.
double Coordinate(int i)
{
    return (i + 0.5) / kSize * 2.0 - 1.0;
}

// Coverage of a disc of radius r at distance d, smoothed over one pixel.
float DiscCoverage(double d, double r)
{
    const double pixel = 2.0 / kSize;
    return static_cast<float>(std::clamp((r - d) / pixel + 0.5, 0.0, 1.0));
}

Image Sun()
{
    Image image;
    const double radius = 71.0 / 128.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(Coordinate(x), Coordinate(y));
            const double mu = std::sqrt(std::max(0.0, 1.0 - (d / radius) * (d / radius)));
            // Limb darkening.
            const float limb = static_cast<float>(0.4 + 0.6 * mu);
            image.Set(x, y, limb, limb * 0.97f, limb * 0.9f, DiscCoverage(d, radius));
        }
    return image;
}

Image RadialGlow()
{
    Image image;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(Coordinate(x), Coordinate(y));
            const double glow = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 3.0);
            image.Set(x, y, 1.0f, 1.0f, 1.0f, static_cast<float>(glow));
        }
    return image;
}

// Darker basins on the near side, as a few soft patches.
double Albedo(double x, double y)
{
    const double patches[][4] = {{-0.25, 0.35, 0.3, 0.25}, {0.3, 0.3, 0.22, 0.2},   {0.1, -0.05, 0.25, 0.18},
                                 {-0.45, -0.1, 0.2, 0.2},  {0.45, -0.35, 0.15, 0.15}, {-0.1, -0.5, 0.12, 0.12}};
    double albedo = 1.0;
    for (const auto& p : patches) {
        const double d = std::hypot(x - p[0], y - p[1]) / p[2];
        albedo -= p[3] * std::exp(-d * d);
    }
    return albedo;
}

Image Moon(int phase)
{
    Image image;
    const double radius = 1.0 / 1.024;
    const double age = (phase + 0.5) / 30.0 * 2.0 * kPi;
    // Direction of the sunlight in the image frame (z toward the viewer).
    const double lx = std::sin(age), lz = -std::cos(age);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double px = Coordinate(x) / radius, py = Coordinate(y) / radius;
            const double d2 = px * px + py * py;
            const float coverage = DiscCoverage(std::sqrt(d2) * radius, radius);
            const double nz = std::sqrt(std::max(0.0, 1.0 - d2));
            const double lit = std::max(0.0, px * lx + nz * lz);
            // A sharp but smooth terminator, and a faint earthshine on the dark side.
            const double light = std::min(1.0, lit * 6.0) * 0.95 + 0.02;
            const float v = static_cast<float>(std::clamp(light * Albedo(px, py), 0.0, 1.0));
            image.Set(x, y, v, v, v * 0.97f, coverage);
        }
    return image;
}

bool WriteBoth(const std::string& folder, const std::string& name, const std::string& alphaName, const Image& image)
{
    return Write(folder + name, image, false) && Write(folder + alphaName, image, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_celestial_textures <output folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder += '/';
    bool ok = WriteBoth(folder, "sun.tga", "sun-RGBA.tga", Sun()) &&
              WriteBoth(folder, "radial-glow.tga", "radial-glow-RGBA.tga", RadialGlow());
    for (int n = 1; ok && n <= 30; ++n)
        ok = WriteBoth(folder, "moonday" + std::to_string(n) + ".tga", "moonday" + std::to_string(n) + "-rgba.tga",
                       Moon(n - 1));
    if (!ok) {
        std::fprintf(stderr, "make_celestial_textures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
