/*
 * Evolves a wave spectrum to a given time and derives its slope and displacement spectra. Allocate
 * comes first, since it sets the sizes and the single block behind all arrays; the Set calls then
 * fill that block from the wave-vector table and the initial amplitudes. Evolve runs a four-wide
 * pass over the block, corrects the Nyquist lines of a half spectrum, and on a suitable full grid
 * fills the lower half by mirroring. WriteField derives any one field later from a height spectrum
 * that Evolve wrote.
 */
#include "SpectrumEvolution.h"

#include "Float4.h"
#include "KVector.h"
#include "WidenFloats.h"

#include <Marova/Allocator.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstring>

namespace Marova {

SpectrumEvolution::~SpectrumEvolution() { GetAllocator()->Free(block_); }

// Frees the earlier block first, so a repeated call loses all wave vectors, frequencies and
// amplitudes and the Set calls must follow again. After a failure block_ is null while the sizes
// already hold the new values.
bool SpectrumEvolution::Allocate(int rows, int columns)
{
    GetAllocator()->Free(block_);
    rows_ = rows;
    columns_ = columns;
    count_ = rows * columns;
    // Rounds up to a multiple of four, so that the last four-wide load stays inside its array: 10
    // elements give 13 & ~3 = 12.
    padded_ = (count_ + 3) & ~3;
    const std::size_t bytes = sizeof(float) * ARRAY_COUNT * static_cast<std::size_t>(padded_);
    block_ = static_cast<float*>(GetAllocator()->Allocate(bytes));
    if (block_) std::memset(block_, 0, bytes); // the padding evolves to zeros
    return block_ != nullptr;
}

void SpectrumEvolution::SetWaveVectors(const KVector* table, int ny)
{
    // Decides whether Evolve may mirror rows, so this call must precede it.
    fullSpectrum_ = columns_ == ny;
    float* kx = ArrayOf(KX);
    float* kz = ArrayOf(KZ);
    float* khatx = ArrayOf(KHATX);
    float* khatz = ArrayOf(KHATZ);
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            // The table's rows are ny records long and the arrays' rows columns_ long, so a half
            // spectrum takes the first columns_ records of each table row.
            const KVector& v = table[j + i * ny];
            const int a = j + i * columns_;
            kx[a] = v.kx;
            kz[a] = v.kz;
            khatx[a] = v.khatx;
            khatz[a] = v.khatz;
        }
    }
}

void SpectrumEvolution::SetFrequencies(const KVector* table, int ny)
{
    float* omega = ArrayOf(OMEGA);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j) omega[j + i * columns_] = table[j + i * ny].omega;
}

void SpectrumEvolution::SetAmplitudes(const std::complex<float>* h0, int nx, int ny)
{
    float* sumRe = ArrayOf(SUM_RE);
    float* sumIm = ArrayOf(SUM_IM);
    float* differenceRe = ArrayOf(DIFFERENCE_RE);
    float* differenceIm = ArrayOf(DIFFERENCE_IM);
    const int stride = ny + 1;
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            const std::complex<float> h = h0[i * stride + j];
            // H0's extra row and column keep this index valid at i = 0 and j = 0: with nx = ny = 4
            // the mirror of element 0 is 4 * 5 + 4 = 24, the last of 25.
            const std::complex<float> m = h0[(nx - i) * stride + (ny - j)]; // the element of -k
            const int a = j + i * columns_;
            // Expanding h e^(iwt) + conj(m) e^(-iwt) leaves a real part of (sum re) cos - (sum im)
            // sin and an imaginary part of (difference re) sin + (difference im) cos. These four
            // arrays are therefore all that Evolve needs of the amplitudes.
            sumRe[a] = h.real() + m.real();
            sumIm[a] = h.imag() + m.imag();
            differenceRe[a] = h.real() - m.real();
            differenceIm[a] = h.imag() - m.imag();
        }
    }

    nyquist_.clear();
    if (columns_ >= ny) return;
    auto value = [h0, stride](int i, int j) {
        const std::complex<float> v = h0[i * stride + j];
        return MarovaComplex{v.real(), v.imag()};
    };
    // Row 0 gives an entry for each column and every other row one for column 0: 8 rows of 5
    // columns give 5 + 7 = 12 entries.
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            if (i != 0 && j != 0) continue;
            // The modulo keeps the mirror inside the grid, where an index of 0 is its own mirror:
            // with nx = 8, i = 3 gives 5 and i = 0 gives 0.
            const int mi = (nx - i) % nx, mj = (ny - j) % ny; // the mirror in the grid
            nyquist_.push_back(NyquistElement{j + i * columns_, j == 0, i == 0, value(i, j), value(nx - i, ny - j),
                                              value(mi, mj), value(nx - mi, ny - mj)});
            if (j == 0 && i != 0) break; // the rest of the row is inside the grid
        }
    }
}

// Overwrites elements that the vector pass has already written, so it must run after that pass.
// The outputs and weights share the order of Field; the height's weight is null because the height
// is not multiplied.
void SpectrumEvolution::EvolveNyquistLines(float time, std::complex<float>* const outputs[5]) const
{
    const float* omega = ArrayOf(OMEGA);
    const float* weights[5] = {nullptr, ArrayOf(KX), ArrayOf(KZ), ArrayOf(KHATX), ArrayOf(KHATZ)};
    for (const NyquistElement& e : nyquist_) {
        const MarovaNyquistSpectra s =
            MarovaEvolveNyquist(e.a, e.b, e.mirrorA, e.mirrorB, omega[e.index], time);
        for (int field = 0; field < 5; ++field) {
            if (!outputs[field]) continue;
            // On column 0 the mirror in the grid has the same kx, not its negative. Conjugating i
            // kx h there flips a sign, so the conjugate-symmetric part of an x field needs the
            // antisymmetric height. Row 0 does the same to the z fields.
            const bool across = field == SLOPE_X || field == DISPLACEMENT_X ? e.acrossX
                                : field == HEIGHT                           ? false
                                                                            : e.acrossZ;
            const MarovaComplex h = across ? s.antisymmetric : s.symmetric;
            const MarovaComplex v = field == HEIGHT ? h : MarovaTimesI(h, weights[field][e.index]);
            outputs[field][e.index] = std::complex<float>(v.re, v.im);
        }
    }
}

void SpectrumEvolution::Evolve(float time, std::complex<float>* height, std::complex<float>* slopeX,
                               std::complex<float>* slopeZ, std::complex<float>* displacementX,
                               std::complex<float>* displacementZ) const
{
    using Float4::Vector;
    const float* omega = ArrayOf(OMEGA);
    const float* kx = ArrayOf(KX);
    const float* kz = ArrayOf(KZ);
    const float* khatx = ArrayOf(KHATX);
    const float* khatz = ArrayOf(KHATZ);
    const float* sumRe = ArrayOf(SUM_RE);
    const float* sumIm = ArrayOf(SUM_IM);
    const float* differenceRe = ArrayOf(DIFFERENCE_RE);
    const float* differenceIm = ArrayOf(DIFFERENCE_IM);
    const Vector t = Float4::Splat(time);

    // Writes lanes [a, a + 4) of an output, none at or beyond limit.
    float tail[8];
    // A vector that crosses the limit goes through tail, and only the elements below the limit are
    // copied: with a limit of 10, the store at a = 8 writes two.
    auto store = [&](std::complex<float>* output, int a, int limit, Vector re, Vector im) {
        float* target = reinterpret_cast<float*>(output) + 2 * a;
        if (a + 4 <= limit) {
            Float4::StoreComplex(target, re, im);
        } else {
            Float4::StoreComplex(tail, re, im);
            std::memcpy(target, tail, sizeof(float) * 2 * (limit - a));
        }
    };

    // The limit bounds the stores, not the loads: the last vector may read the zeros of the
    // padding.
    auto evolve = [&](int a, int limit) {
        Vector s, c;
        Float4::SinCos(Float4::Load(omega + a) * t, s, c);
        const Vector re = Float4::Load(sumRe + a) * c - Float4::Load(sumIm + a) * s;
        const Vector im = Float4::Load(differenceRe + a) * s + Float4::Load(differenceIm + a) * c;
        store(height, a, limit, re, im);
        // i * w * (re + i im) = (-w im, w re)
        if (slopeX) {
            const Vector w = Float4::Load(kx + a);
            store(slopeX, a, limit, -w * im, w * re);
        }
        if (slopeZ) {
            const Vector w = Float4::Load(kz + a);
            store(slopeZ, a, limit, -w * im, w * re);
        }
        if (displacementX) {
            const Vector w = Float4::Load(khatx + a);
            store(displacementX, a, limit, -w * im, w * re);
        }
        if (displacementZ) {
            const Vector w = Float4::Load(khatz + a);
            store(displacementZ, a, limit, -w * im, w * re);
        }
    };

    // Every spectrum here is Hermitian: the element of -k, at (rows - i,
    // columns - j), is the conjugate of the element at (i, j), bit for bit
    // (h0(k) and h0(-k) enter symmetrically). On a full grid the lower half
    // is therefore copied from the upper half instead of evaluated.
    const bool mirror = fullSpectrum_ && rows_ >= 4 && columns_ >= 8 && rows_ % 2 == 0 && columns_ % 4 == 0;
    // Row 0 and the middle row mirror onto themselves, so both must be evaluated: an 8 x 8 grid
    // computes (4 + 1) * 8 = 40 of 64 elements.
    const int computed = mirror ? (rows_ / 2 + 1) * columns_ : count_;
    for (int a = 0; a < computed; a += 4) evolve(a, count_);
    std::complex<float>* const outputs[5] = {height, slopeX, slopeZ, displacementX, displacementZ};
    if (!nyquist_.empty()) EvolveNyquistLines(time, outputs);
    if (!mirror) return;

    // With 8 rows, rows 5, 6 and 7 are filled from rows 3, 2 and 1, which the pass above has
    // finished.
    for (int i = rows_ / 2 + 1; i < rows_; ++i) {
        const int row = i * columns_;
        evolve(row, row + 1); // column 0: its mirror lies outside the grid
        const int source = (rows_ - i) * columns_;
        for (std::complex<float>* output : outputs) {
            if (!output) continue;
            MirrorRow(reinterpret_cast<float*>(output + source), reinterpret_cast<float*>(output + row));
        }
    }
}

void SpectrumEvolution::WriteField(Field field, const std::complex<float>* height, std::complex<double>* target,
                                   int begin, int end) const
{
    const float* h = reinterpret_cast<const float*>(height);
    double* out = reinterpret_cast<double*>(target);
    if (field == HEIGHT) {
        WidenFloats(h + 2 * begin, out + 2 * begin, 2 * static_cast<std::size_t>(end - begin));
        return;
    }
    // The order must match Field from SLOPE_X on: DISPLACEMENT_X is 3, so index 2 picks KHATX.
    // HEIGHT has returned above and would index below the array.
    const Array weights[] = {KX, KZ, KHATX, KHATZ};
    const float* w = ArrayOf(weights[field - SLOPE_X]);
    // i * w * (re + i im) = (-w im, w re), multiplied in floats as Evolve
    // does, so the doubles are those of its float spectra.
    int a = begin;
#if defined(__SSE2__)
    // Four elements at a time: swap each pair to (im, re), multiply by
    // (-w, w), widen.
    const __m128 signs = _mm_set_ps(1.0f, -1.0f, 1.0f, -1.0f);
    // The conversion widens only the two low floats, so the two high ones are moved down for the
    // second store.
    auto store = [out](int at, __m128 product) {
        _mm_storeu_pd(out + 2 * at, _mm_cvtps_pd(product));
        _mm_storeu_pd(out + 2 * at + 2, _mm_cvtps_pd(_mm_movehl_ps(product, product)));
    };
    for (; a + 4 <= end; a += 4) {
        const __m128 four = _mm_loadu_ps(w + a);
        const __m128 low = _mm_loadu_ps(h + 2 * a);
        const __m128 high = _mm_loadu_ps(h + 2 * a + 4);
        // The shuffle turns (re0, im0, re1, im1) into (im0, re0, im1, re1), and the unpack with
        // the signs gives (-w0, w0, -w1, w1). The product is thus (-w im, w re) for two elements.
        store(a, _mm_mul_ps(_mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)),
                            _mm_mul_ps(_mm_unpacklo_ps(four, four), signs)));
        store(a + 2, _mm_mul_ps(_mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1)),
                                _mm_mul_ps(_mm_unpackhi_ps(four, four), signs)));
    }
#endif
    // Finishes what the four-wide loop leaves, such as the last two of ten elements, or the whole
    // range without SSE2.
    for (; a < end; ++a) {
        out[2 * a] = static_cast<double>(-w[a] * h[2 * a + 1]);
        out[2 * a + 1] = static_cast<double>(w[a] * h[2 * a]);
    }
}

// Leaves target's column 0 alone, which Evolve computes separately.
void SpectrumEvolution::MirrorRow(const float* source, float* target) const
{
    using Float4::Vector;
    const Vector conjugate{1.0f, -1.0f, 1.0f, -1.0f};
    // target[j] = conj(source[columns - j]) for j = 1 .. columns - 1, four
    // complex values (two vectors) at a time.
    int j = 1;
    // With 8 columns, j = 1 reads source 4 .. 7 and writes target 1 .. 4 in reverse order; the
    // scalar loop below then fills 5 .. 7 from 3 .. 1.
    for (; j + 4 <= columns_; j += 4) {
        const float* from = source + 2 * (columns_ - j - 3);
        const Vector low = Float4::Load(from);      // source[c - j - 3], source[c - j - 2]
        const Vector high = Float4::Load(from + 4); // source[c - j - 1], source[c - j]
        Float4::Store(target + 2 * j, Float4::SwapHalves(high) * conjugate);
        Float4::Store(target + 2 * j + 4, Float4::SwapHalves(low) * conjugate);
    }
    for (; j < columns_; ++j) {
        target[2 * j] = source[2 * (columns_ - j)];
        target[2 * j + 1] = -source[2 * (columns_ - j) + 1];
    }
}

} // namespace Marova
