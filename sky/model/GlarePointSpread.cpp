/*
 * Turns read-backs of randomly drawn lines into three RGB glare images. FlareLines weights and
 * normalises one read-back, At gives the glare terms for one angle, and Compose calls At for each
 * pixel and mixes the terms with both line images. Nothing is kept between calls, so the results
 * depend on the arguments alone.
 */
#include "GlarePointSpread.h"

#include <algorithm>
#include <cmath>

namespace Welkara {

std::vector<float> GlarePointSpread::FlareLines(const unsigned char* rgba, double falloff)
{
    std::vector<float> image(kSize * kSize);
    double sum = 0.0;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            const double dx = (j - kCentre) / static_cast<double>(kCentre);
            const double dy = (i - kCentre) / static_cast<double>(kCentre);
            const double r = std::sqrt(dx * dx + dy * dy);
            const double value = std::pow(std::min(1.0, r), falloff) * rgba[(i * kSize + j) * 4] / 255.0;
            image[i * kSize + j] = static_cast<float>(value);
            sum += value;
        }
    }
    if (sum > 0.0) {
        // 262144 is 512 x 512, so the scaled pixels average 1. Multiplying a glare term by this
        // image in Compose therefore breaks it into streaks while the mean factor stays 1.
        const double scale = 262144.0 / sum;
        for (float& v : image) v = static_cast<float>(v * scale);
    }
    return image;
}

GlarePointSpread::Terms GlarePointSpread::At(double theta, double brightness)
{
    static const double kWavelengths[3] = {650.0, 530.0, 460.0};
    Terms t;
    t.f0 = 2610000.0 * std::exp(-(theta / 0.02) * (theta / 0.02)) * brightness;
    // The 0.02 degree offset keeps the term finite at the centre, where it reaches 20.91 /
    // 0.000008, about 2.6 million times the brightness.
    t.f1 = 20.91 / std::pow(theta + 0.02, 3.0) * brightness;
    t.f2 = 72.37 / std::pow(theta + 0.02, 2.0) * brightness;
    for (int c = 0; c < 3; ++c) {
        const double lambda = kWavelengths[c];
        // The ring peaks at 3 x lambda / 568 degrees, about 3.43 for 650 nm and 2.43 for 460 nm,
        // so blue lies inside red.
        const double d = theta - 3.0 * lambda / 568.0;
        t.f3[c] = std::exp(-d * d) * (568.0 / lambda * 436.9) * brightness;
    }
    return t;
}

void GlarePointSpread::Compose(const std::vector<float>& a, const std::vector<float>& b, const Options& options,
                               std::vector<float>* scotopic, std::vector<float>* mesopic,
                               std::vector<float>* photopic)
{
    const int pixels = kSize * kSize;
    scotopic->assign(pixels * 3, 0.0f);
    mesopic->assign(pixels * 3, 0.0f);
    photopic->assign(pixels * 3, 0.0f);
    const double halo = options.lenticularHalos ? 1.0 : 0.0;
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            const int p = i * kSize + j;
            const double di = i - kCentre, dj = j - kCentre;
            const Terms t = At(std::sqrt(di * di + dj * dj) * options.pixelScale, options.brightness);
            const double lineA = a[p], lineB = b[p];
            // The constant 1 equals the mean of a normalised line image, so switching the lines
            // off smooths the disc without changing its mean factor.
            const double photopicLines = options.photopicDiscFlareLines ? lineA : 1.0;
            const double grey = (0.478 * t.f1 + 0.138 * t.f2) * photopicLines + 0.384 * t.f0;
            for (int c = 0; c < 3; ++c) {
                (*scotopic)[p * 3 + c] =
                    static_cast<float>((0.207 * t.f2 + 0.478 * t.f1) * lineA + 0.282 * t.f0 + halo * 0.033 * t.f3[c] * lineB);
                (*mesopic)[p * 3 + c] =
                    static_cast<float>((0.478 * t.f1 + 0.138 * t.f2) * lineA + 0.368 * t.f0 + halo * 0.016 * t.f3[c] * lineB);
                (*photopic)[p * 3 + c] = static_cast<float>(grey);
            }
        }
    }
}

} // namespace Welkara
