#pragma once
// Interface of the Intel IPP plug-in module "MarovaIPP": a batch of 2-D real
// inverse transforms of half spectra, on arrays the water model prepares.
// Operation order is part of the module contract (see FFTPluginExport.h).
#include <Marova/FFTPluginExport.h>

#include <complex>

namespace Marova {

class Allocator;
class ResourceLoader;

class IFFTIPP {
public:
    // Deleting destructor: frees through the allocator the factory kept.
    virtual ~IFFTIPP() = default;

    virtual void Cleanup() = 0;

    // Plans the inverse transform of an nx by ny real field (both powers of
    // two) and allocates the work buffers. False when either fails.
    virtual bool Setup(unsigned int nx, unsigned int ny, int fieldCount, ResourceLoader* loader) = 0;

    // Each input holds ny rows of nx / 2 + 1 complex values, each output
    // nx * ny floats: the real field with the CPU back-end's alternating
    // centring sign already applied.
    virtual bool InverseTransform2D(const std::complex<float>* const* inputs, float* const* outputs, int count) = 0;
};

// Export of the IPP module: keeps the allocator (null: the module's own) and
// returns a new interface built through it (buffer pointers null), or null.
extern "C" MAROVA_FFT_PLUGIN_EXPORT IFFTIPP* GetIFFTIPP(Allocator* allocator);

using GetIFFTIPPFunction = IFFTIPP* (*)(Allocator*);
constexpr const char* kGetIFFTIPPExport = "GetIFFTIPP";

} // namespace Marova
