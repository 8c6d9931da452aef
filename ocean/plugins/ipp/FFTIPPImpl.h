#pragma once
// The IPP plug-in's back-end object: batches of unnormalised inverse real
// 2-D transforms of the water model's half spectra (packed, then transformed
// by the IPP calls), each followed by the checkerboard sign flip that undoes
// the spectrum's centring, spread over the OpenMP threads.
#include <Marova/IFFTIPP.h>
#include <Marova/MemObject.h>

#include <HalvanePlatform/IPPTransforms.h>

#include <memory>

namespace Marova {

class FFTIPPImpl : public IFFTIPP, public MemObject {
public:
    FFTIPPImpl() = default;
    ~FFTIPPImpl() override = default;

    void Cleanup() override;
    // False unless nx and ny are powers of two the transform supports, or
    // when memory runs out.
    bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader) override;
    // Stops at the first field that fails, leaving the later ones untouched.
    bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) override;

private:
    IppiFFTSpec_R_32f* spec_ = nullptr;     // ippMalloc
    Ipp8u* initBuffer_ = nullptr;           // ippMalloc, when the set-up asks for one
    std::unique_ptr<Ipp8u[]> work_;         // module heap
    std::unique_ptr<Ipp32f[]> pack_;        // module heap, nx * ny floats
    unsigned int nx_ = 0;
    unsigned int ny_ = 0;
    int fieldCount_ = 0;                    // kept, not used
};

} // namespace Marova
