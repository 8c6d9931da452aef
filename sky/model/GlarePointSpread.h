#pragma once
// The point-spread images behind the glare textures, after the human-eye PSF
// of Spencer et al. (1995): a central bloom f0, two falloff terms f1 and f2
// carried by a random flare-line image A, and coloured lenticular halos f3
// carried by a second flare-line image B. Images are 512 x 512, row-major.
#include <vector>

namespace Welkara {

class GlarePointSpread {
public:
    static constexpr int kSize = 512;
    static constexpr int kCentre = 256;

    // Flare-line image from a read-back of the drawn lines (RGBA bytes, row
    // after row): min(1, r)^falloff x red / 255 at the distance r from the
    // centre in half-image units, then scaled to sum to 262144 (left as is
    // when the sum is 0).
    static std::vector<float> FlareLines(const unsigned char* rgba, double falloff);

    struct Terms {
        double f0, f1, f2;
        double f3[3];  // lenticular halo at 650, 530 and 460 nm (R, G, B)
    };
    // The PSF terms at theta degrees from the source.
    static Terms At(double theta, double brightness);

    struct Options {
        double pixelScale = 0.0;  // degrees per pixel
        double brightness = 1.0;
        bool lenticularHalos = true;
        bool photopicDiscFlareLines = true;
    };
    // Fills the three RGB float images (3 x 512 x 512 floats each).
    static void Compose(const std::vector<float>& a, const std::vector<float>& b, const Options& options,
                        std::vector<float>* scotopic, std::vector<float>* mesopic, std::vector<float>* photopic);
};

} // namespace Welkara
