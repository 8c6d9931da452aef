#pragma once
// Back-end on the Intel IPP plug-in module: batches of 2-D real inverse
// transforms of half spectra on the CPU.
#include "FFT.h"

namespace Marova {

class IFFTIPP;
class ResourceLoader;

class FFTIPP : public FFT {
public:
    // Loads the plug-in module; adds one reference to it.
    static bool LoadDLL(ResourceLoader* loader);
    // False only when "disable-ipp" is set.
    static bool IsCompatible();

    FFTIPP() = default;
    ~FFTIPP() override;

    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, Environment* environment, bool heightReads,
               bool directUpload) override;
    bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) override;
    bool IsHalfSpectrum() override { return true; }
    const char* GetName() override { return "Intel Integrated Performance Primitives"; }
    void GetSprayPoints(SprayPointVector&, bool) override {}

private:
    // Cleanup, then the interface's own deletion.
    void ReleaseInterface();

    IFFTIPP* interface_ = nullptr;
};

} // namespace Marova
