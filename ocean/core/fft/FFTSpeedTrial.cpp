#include "FFTSpeedTrial.h"

#include <Marova/Configuration.h>

#include "FFTCPU.h"
#include "FFTIPP.h"
#include "HalfSpectrum.h"
#include "base/LogMessage.h"

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace Marova {

namespace {

// Each back-end's best of this many runs, taken in turn: the least disturbed
// by whatever else the machine is doing.
constexpr int kRuns = 5;

template <typename Run>
double Seconds(Run run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

FFT* FasterCPUTransforms(FFT* chosen, unsigned int nx, unsigned int ny, int fieldCount, Environment* environment,
                         bool heightReads, bool directUpload)
{
    bool time = true;
    Configuration::GetBool("fft-time-ipp", &time);
    if (!time || !dynamic_cast<FFTIPP*>(chosen)) return chosen;
    std::unique_ptr<FFTCPU> cpu(new FFTCPU());
    if (!cpu || !cpu->Setup(nx, ny, fieldCount, environment, heightReads, directUpload)) return chosen;

    // One field's half spectrum, the input both take; any values serve.
    const HalfSpectrumShape shape{static_cast<int>(ny), static_cast<int>(nx)};
    std::vector<std::complex<float>> spectrum(static_cast<std::size_t>(shape.Elements()));
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = std::complex<float>(static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f);
    std::vector<float> field(static_cast<std::size_t>(nx) * ny);
    const std::complex<float>* input = spectrum.data();
    float* output = field.data();
    // The CPU back-end transforms its own input, which the water model
    // writes its spectrum into: the copy stands in for that writing.
    const FFTCPU::SpectrumWriter write = [&spectrum](std::complex<float>* const* halfSpectra, int) {
        std::memcpy(static_cast<void*>(halfSpectra[0]), spectrum.data(), sizeof(spectrum[0]) * spectrum.size());
    };

    double ippBest = std::numeric_limits<double>::infinity(), cpuBest = ippBest;
    for (int run = 0; run < kRuns; ++run) {
        bool done = true;
        ippBest = std::min(ippBest, Seconds([&] { done = chosen->InverseTransform2D(&input, &output, 1) && done; }));
        cpuBest = std::min(cpuBest, Seconds([&] { done = cpu->InverseTransform2D(write, &output, 1) && done; }));
        if (!done) return chosen;
    }
    if (cpuBest >= ippBest) return chosen;

    char message[200];
    std::snprintf(message, sizeof message,
                  "(INFO) The CPU transforms are faster than FFTIPP at %u x %u here (%.3f ms a field, FFTIPP %.3f ms); "
                  "using FFTCPU.",
                  nx, ny, 1000.0 * cpuBest, 1000.0 * ippBest);
    LogMessage(message);
    delete chosen;
    return cpu.release();
}

} // namespace Marova
