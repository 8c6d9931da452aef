#pragma once
// A spectrum sampled on the sky model's wavelength grid: 81 samples from 380 to
// 780 nm by 5 nm (sample j at 0.38 + 0.005 j micrometres).
namespace Welkara {

constexpr int SpectrumSampleCount = 81;

class Spectrum {
public:
    Spectrum();
    virtual ~Spectrum();

    // Wavelength of sample j in micrometres.
    static double Wavelength(int sample) { return 0.38 + 0.005 * sample; }

    double& operator[](int sample) { return samples[sample]; }
    double operator[](int sample) const { return samples[sample]; }

    // Every sample set to the value.
    void Fill(double value);

protected:
    double samples[SpectrumSampleCount];
};

} // namespace Welkara
