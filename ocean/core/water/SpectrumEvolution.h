#pragma once
// The per-frame time evolution of the CPU path: each transform element's
// height spectrum h(k, t) = h0(k) e^(iwt) + conj(h0(-k)) e^(-iwt), its slope
// spectra i kx h and i kz h and its displacement spectra i kx/|k| h and
// i kz/|k| h. Everything the loop reads is kept as flat arrays in the order
// the transform reads its input, with h0(k) and h0(-k) pre-combined, so a
// frame is one streaming SIMD pass with no allocation.
#include "fft/HalfSpectrum.h"
#include "shared/WaveFieldMath.h"

#include <Marova/MarovaAllocator.h>
#include <Marova/MemObject.h>

#include <complex>
#include <vector>

namespace Marova {

struct KVector;

class SpectrumEvolution : public MemObject {
public:
    // TRANSFORM_ORDER: rows x columns elements, element (i, j) at
    // j + i * columns, as the float spectra of InverseTransform2D hold them.
    // HALF_SPECTRUM: the half spectrum of a rows x columns grid
    // (HalfSpectrum.h), then the rest of its Nyquist row, which the
    // Hermitian part of that row reads.
    enum Layout { TRANSFORM_ORDER, HALF_SPECTRUM };

    SpectrumEvolution() = default;
    ~SpectrumEvolution();
    SpectrumEvolution(const SpectrumEvolution&) = delete;
    SpectrumEvolution& operator=(const SpectrumEvolution&) = delete;

    // False when memory runs out. ny: the k-vector table's row length
    // (at least columns).
    bool Allocate(Layout layout, int rows, int columns, int ny);

    // From the k-vector table (record j + i * ny).
    void SetWaveVectors(const KVector* table);
    void SetFrequencies(const KVector* table);
    // From H0: (nx + 1)(ny + 1) values, element (i, j) at i(ny + 1) + j.
    void SetAmplitudes(const std::complex<float>* h0, int nx);

    // Writes the spectra at time t, Elements() values each; a null output
    // is skipped. Half spectra in TRANSFORM_ORDER (fewer columns than the
    // grid) are the conjugate-symmetric parts of the full ones, so that a
    // complex-to-real transform gives the real part of the full transform:
    // they differ on the Nyquist lines (WaveFieldMath.h).
    void Evolve(float time, std::complex<float>* height, std::complex<float>* slopeX, std::complex<float>* slopeZ,
                std::complex<float>* displacementX, std::complex<float>* displacementZ) const;
    int Elements() const { return count_; }
    // The spectra Evolve writes, in its order.
    enum Field { HEIGHT, SLOPE_X, SLOPE_Z, DISPLACEMENT_X, DISPLACEMENT_Z };

    // HALF_SPECTRUM: takes the Hermitian parts of a spectrum Evolve wrote, in
    // place, leaving the half spectrum whose real-output transform is the
    // field.
    void TakeHermitianParts(std::complex<float>* spectrum) const;

private:
    // Per element; the wave-vector arrays only in TRANSFORM_ORDER (the half
    // spectrum's wave vectors are a column's kx and a row's kz).
    enum Array { OMEGA, SUM_RE, SUM_IM, DIFFERENCE_RE, DIFFERENCE_IM, KX, KZ, KHATX, KHATZ, ARRAY_COUNT };
    static constexpr int kHalfSpectrumArrays = KX;

    // One row of the lower half from its mirror row of the upper half.
    void MirrorRow(const float* source, float* target) const;
    // Half spectra in TRANSFORM_ORDER: rewrites the elements of the Nyquist
    // lines.
    void EvolveNyquistLines(float time, std::complex<float>* const outputs[5]) const;

    // A half spectrum's element on a Nyquist line (row 0 or column 0), with
    // the initial amplitudes of itself and of its mirror in the grid.
    struct NyquistElement {
        int index;
        bool acrossX; // on column 0, the x Nyquist line
        bool acrossZ; // on row 0
        MarovaComplex a, b, mirrorA, mirrorB;
    };
    void EvolveHalfSpectrum(float time, std::complex<float>* const outputs[5]) const;

    float* ArrayOf(Array array) const { return block_ + static_cast<long>(array) * padded_; }

    Layout layout_ = TRANSFORM_ORDER;
    int rows_ = 0;
    int columns_ = 0;
    int count_ = 0;
    int padded_ = 0;            // count rounded up to whole vectors
    int tableRowLength_ = 0;    // the k-vector table's ny
    bool fullSpectrum_ = false; // TRANSFORM_ORDER with every column, so -k lies in the grid
    HalfSpectrumShape shape_;   // HALF_SPECTRUM
    float* block_ = nullptr;    // the arrays, padded_ floats each; library allocator
    int* sources_ = nullptr;    // per element: its k-vector record j + i * ny; library allocator
    // HALF_SPECTRUM: kx per half-spectrum column (all columns, then a spare
    // vector), then kz per row; library allocator.
    float* columnKx_ = nullptr;
    std::vector<NyquistElement, MarovaAllocator<NyquistElement>> nyquist_; // TRANSFORM_ORDER half spectra only
};

} // namespace Marova
