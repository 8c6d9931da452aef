#pragma once
// The per-frame time evolution of the CPU path: each transform element's
// height spectrum h(k, t) = h0(k) e^(iwt) + conj(h0(-k)) e^(-iwt), its slope
// spectra i kx h and i kz h and its displacement spectra i kx/|k| h and
// i kz/|k| h. Everything the loop reads is kept as flat arrays in transform
// order (element j + i * columns), with h0(k) and h0(-k) pre-combined, so a
// frame is one streaming SIMD pass with no allocation.
#include "WaveFieldMath.h"

#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include <complex>
#include <vector>

namespace Marova {

struct KVector;

class SpectrumEvolution : public MemObject {
public:
    SpectrumEvolution() = default;
    ~SpectrumEvolution();
    SpectrumEvolution(const SpectrumEvolution&) = delete;
    SpectrumEvolution& operator=(const SpectrumEvolution&) = delete;

    // rows x columns transform elements; false when memory runs out.
    bool Allocate(int rows, int columns);

    // From the k-vector table (record j + i * ny, ny >= columns).
    void SetWaveVectors(const KVector* table, int ny);
    void SetFrequencies(const KVector* table, int ny);
    // From H0: (nx + 1)(ny + 1) values, element (i, j) at i(ny + 1) + j.
    void SetAmplitudes(const std::complex<float>* h0, int nx, int ny);

    // Writes the spectra at time t; a null output is skipped. Half spectra
    // (fewer columns than the grid) are the conjugate-symmetric parts of the
    // full ones, so that a complex-to-real transform gives the real part of
    // the full transform: they differ on the Nyquist lines (WaveFieldMath.h).
    void Evolve(float time, std::complex<float>* height, std::complex<float>* slopeX, std::complex<float>* slopeZ,
                std::complex<float>* displacementX, std::complex<float>* displacementZ) const;

    // The spectra Evolve writes, in its order.
    enum Field { HEIGHT, SLOPE_X, SLOPE_Z, DISPLACEMENT_X, DISPLACEMENT_Z };
    // Values [begin, end) of one field's spectrum from the height spectrum
    // Evolve wrote, widened to doubles straight into the same places of a
    // transform's buffer: the height itself, or i w h with the field's
    // wave-vector component w, in the floats Evolve gives that field. A CPU
    // transform thus needs the height spectrum alone, not five float spectra
    // to widen.
    void WriteField(Field field, const std::complex<float>* height, std::complex<double>* target, int begin,
                    int end) const;

private:
    enum Array { OMEGA, KX, KZ, KHATX, KHATZ, SUM_RE, SUM_IM, DIFFERENCE_RE, DIFFERENCE_IM, ARRAY_COUNT };

    // One row of the lower half from its mirror row of the upper half.
    void MirrorRow(const float* source, float* target) const;
    // Half spectra: rewrites the elements of the Nyquist lines.
    void EvolveNyquistLines(float time, std::complex<float>* const outputs[5]) const;

    // A half spectrum's element on a Nyquist line (row 0 or column 0), with
    // the initial amplitudes of itself and of its mirror in the grid.
    struct NyquistElement {
        int index;
        bool acrossX; // on column 0, the x Nyquist line
        bool acrossZ; // on row 0
        MarovaComplex a, b, mirrorA, mirrorB;
    };

    float* ArrayOf(Array array) const { return block_ + static_cast<long>(array) * padded_; }

    int rows_ = 0;
    int columns_ = 0;
    int count_ = 0;
    int padded_ = 0;          // count rounded up to whole vectors
    bool fullSpectrum_ = false; // every column present, so -k lies in the grid
    float* block_ = nullptr;  // ARRAY_COUNT arrays of padded_ floats; library allocator
    std::vector<NyquistElement, MarovaAllocator<NyquistElement>> nyquist_; // half spectra only
};

} // namespace Marova
