#pragma once
// The IPP module against the CPU transforms at the sea's own size. The
// factory offers the IPP module before the CPU back-end, for the speed its
// transforms would have; here they are the CPU back-end's own (FFTW), behind
// a repacking of the spectrum and a sign pass, and the CPU back-end is the
// faster at every size (bench/fft_plugins_bench). So once the water model has
// set up the IPP back-end the factory chose, both transform one field a few
// times, in turn, and the faster keeps the sea. "fft-time-ipp" (default
// yes) set to no keeps the factory's choice. A back-end reached by falling
// back after a failed set-up is not timed: its messages have named it.
namespace Marova {

class Environment;
class FFT;

// The back-end the water model keeps: chosen itself, or, when chosen is an
// IPP back-end (set up for nx by ny) and a CPU back-end set up the same way
// transforms faster, that CPU back-end, chosen deleted and the change said
// in one message.
FFT* FasterCPUTransforms(FFT* chosen, unsigned int nx, unsigned int ny, int fieldCount, Environment* environment,
                         bool heightReads, bool directUpload);

} // namespace Marova
