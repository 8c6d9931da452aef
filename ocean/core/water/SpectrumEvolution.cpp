#include "SpectrumEvolution.h"

#include "Float4.h"
#include "KVector.h"

#include <Marova/Allocator.h>

#include <cstddef>
#include <cstring>

namespace Marova {

SpectrumEvolution::~SpectrumEvolution()
{
    GetAllocator()->Free(block_);
    GetAllocator()->Free(sources_);
    GetAllocator()->Free(columnKx_);
}

bool SpectrumEvolution::Allocate(Layout layout, int rows, int columns, int ny)
{
    GetAllocator()->Free(block_);
    GetAllocator()->Free(sources_);
    GetAllocator()->Free(columnKx_);
    block_ = nullptr;
    sources_ = nullptr;
    columnKx_ = nullptr;
    layout_ = layout;
    rows_ = rows;
    columns_ = columns;
    tableRowLength_ = ny;
    shape_ = HalfSpectrumShape{rows, columns};
    fullSpectrum_ = layout == TRANSFORM_ORDER && columns == ny;
    if (layout == TRANSFORM_ORDER) {
        count_ = rows * columns;
    } else {
        // The Nyquist row past the half: columns halfColumns .. columns - 1.
        const int rest = columns > shape_.HalfColumns() ? columns - shape_.HalfColumns() : 0;
        count_ = shape_.Elements() + rest;
    }
    // Whole vectors, and one more in the half spectrum, whose rows end
    // inside a vector and are read a whole vector at a time.
    padded_ = ((count_ + 3) & ~3) + (layout == HALF_SPECTRUM ? 4 : 0);
    const int arrays = layout == HALF_SPECTRUM ? kHalfSpectrumArrays : ARRAY_COUNT;
    const std::size_t bytes = sizeof(float) * arrays * static_cast<std::size_t>(padded_);
    block_ = static_cast<float*>(GetAllocator()->Allocate(bytes));
    sources_ = static_cast<int*>(GetAllocator()->Allocate(sizeof(int) * static_cast<std::size_t>(count_ > 0 ? count_ : 1)));
    if (layout == HALF_SPECTRUM) {
        const std::size_t axes = static_cast<std::size_t>(columns) + 4 + rows;
        columnKx_ = static_cast<float*>(GetAllocator()->Allocate(sizeof(float) * axes));
        if (columnKx_) std::memset(columnKx_, 0, sizeof(float) * axes);
    }
    if (!block_ || !sources_ || (layout == HALF_SPECTRUM && !columnKx_)) return false;
    std::memset(block_, 0, bytes); // the padding evolves to zeros

    for (int a = 0; a < count_; ++a) {
        int i, j;
        if (layout == TRANSFORM_ORDER) {
            i = a / columns;
            j = a % columns;
        } else {
            const int halfColumns = shape_.HalfColumns();
            const bool rest = a >= shape_.Elements();
            const int r = rest ? rows / 2 : a / halfColumns;
            const int c = rest ? halfColumns + (a - shape_.Elements()) : a % halfColumns;
            i = shape_.CentredRow(r);
            j = shape_.CentredColumn(c);
        }
        sources_[a] = j + i * ny;
    }
    return true;
}

void SpectrumEvolution::SetWaveVectors(const KVector* table)
{
    if (layout_ == HALF_SPECTRUM) {
        // A grid's wave vectors: kx by column, kz by row.
        const int halfColumns = shape_.HalfColumns();
        float* rowKz = columnKx_ + columns_ + 4;
        for (int c = 0; c < columns_; ++c) {
            const int a = c < halfColumns ? c : shape_.Elements() + (c - halfColumns);
            columnKx_[c] = table[sources_[a]].kx;
        }
        for (int r = 0; r < rows_; ++r) rowKz[r] = table[sources_[r * halfColumns]].kz;
        return;
    }
    float* kx = ArrayOf(KX);
    float* kz = ArrayOf(KZ);
    float* khatx = ArrayOf(KHATX);
    float* khatz = ArrayOf(KHATZ);
    for (int a = 0; a < count_; ++a) {
        const KVector& v = table[sources_[a]];
        kx[a] = v.kx;
        kz[a] = v.kz;
        khatx[a] = v.khatx;
        khatz[a] = v.khatz;
    }
}

void SpectrumEvolution::SetFrequencies(const KVector* table)
{
    float* omega = ArrayOf(OMEGA);
    for (int a = 0; a < count_; ++a) omega[a] = table[sources_[a]].omega;
}

void SpectrumEvolution::SetAmplitudes(const std::complex<float>* h0, int nx)
{
    float* sumRe = ArrayOf(SUM_RE);
    float* sumIm = ArrayOf(SUM_IM);
    float* differenceRe = ArrayOf(DIFFERENCE_RE);
    float* differenceIm = ArrayOf(DIFFERENCE_IM);
    const int ny = tableRowLength_;
    const int stride = ny + 1;
    for (int a = 0; a < count_; ++a) {
        const int i = sources_[a] / ny;
        const int j = sources_[a] % ny;
        const std::complex<float> h = h0[i * stride + j];
        const std::complex<float> m = h0[(nx - i) * stride + (ny - j)]; // the element of -k
        sumRe[a] = h.real() + m.real();
        sumIm[a] = h.imag() + m.imag();
        differenceRe[a] = h.real() - m.real();
        differenceIm[a] = h.imag() - m.imag();
    }

    nyquist_.clear();
    if (layout_ != TRANSFORM_ORDER || columns_ >= ny) return;
    auto value = [h0, stride](int i, int j) {
        const std::complex<float> v = h0[i * stride + j];
        return MarovaComplex{v.real(), v.imag()};
    };
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            if (i != 0 && j != 0) continue;
            const int mi = (nx - i) % nx, mj = (ny - j) % ny; // the mirror in the grid
            nyquist_.push_back(NyquistElement{j + i * columns_, j == 0, i == 0, value(i, j), value(nx - i, ny - j),
                                              value(mi, mj), value(nx - mi, ny - mj)});
            if (j == 0 && i != 0) break; // the rest of the row is inside the grid
        }
    }
}

void SpectrumEvolution::EvolveNyquistLines(float time, std::complex<float>* const outputs[5]) const
{
    const float* omega = ArrayOf(OMEGA);
    const float* weights[5] = {nullptr, ArrayOf(KX), ArrayOf(KZ), ArrayOf(KHATX), ArrayOf(KHATZ)};
    for (const NyquistElement& e : nyquist_) {
        const MarovaNyquistSpectra s =
            MarovaEvolveNyquist(e.a, e.b, e.mirrorA, e.mirrorB, omega[e.index], time);
        for (int field = 0; field < 5; ++field) {
            if (!outputs[field]) continue;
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
    if (layout_ == HALF_SPECTRUM) {
        std::complex<float>* const outputs[5] = {height, slopeX, slopeZ, displacementX, displacementZ};
        EvolveHalfSpectrum(time, outputs);
        return;
    }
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
    auto store = [&](std::complex<float>* output, int a, int limit, Vector re, Vector im) {
        float* target = reinterpret_cast<float*>(output) + 2 * a;
        if (a + 4 <= limit) {
            Float4::StoreComplex(target, re, im);
        } else {
            Float4::StoreComplex(tail, re, im);
            std::memcpy(target, tail, sizeof(float) * 2 * (limit - a));
        }
    };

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
    const int computed = mirror ? (rows_ / 2 + 1) * columns_ : count_;
    for (int a = 0; a < computed; a += 4) evolve(a, count_);
    std::complex<float>* const outputs[5] = {height, slopeX, slopeZ, displacementX, displacementZ};
    if (!nyquist_.empty()) EvolveNyquistLines(time, outputs);
    if (!mirror) return;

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

namespace {

using Float4::Vector;

// Four elements' height spectrum from their amplitude sums and e^(iwt).
struct Evolved {
    Vector re, im;
};

inline __attribute__((always_inline)) Evolved EvolveFour(const float* sumRe, const float* sumIm,
                                                         const float* differenceRe, const float* differenceIm,
                                                         Vector sine, Vector cosine)
{
    return {Float4::Load(sumRe) * cosine - Float4::Load(sumIm) * sine,
            Float4::Load(differenceRe) * sine + Float4::Load(differenceIm) * cosine};
}

// Writes the four elements of each field present at element a of the
// outputs: the height and i w h for the fields' weights w.
inline __attribute__((always_inline)) void StoreFour(std::complex<float>* const outputs[5], int a, Evolved h,
                                                     Vector kx, Vector kz, Vector khatx, Vector khatz)
{
    const Vector weights[5] = {Vector{}, kx, kz, khatx, khatz};
    if (outputs[0]) Float4::StoreComplex(reinterpret_cast<float*>(outputs[0] + a), h.re, h.im);
    for (int field = 1; field < 5; ++field) {
        if (!outputs[field]) continue;
        // i * w * (re + i im) = (-w im, w re)
        const Vector w = weights[field];
        Float4::StoreComplex(reinterpret_cast<float*>(outputs[field] + a), -w * h.im, w * h.re);
    }
}

} // namespace

void SpectrumEvolution::EvolveHalfSpectrum(float time, std::complex<float>* const outputs[5]) const
{
    const float* omega = ArrayOf(OMEGA);
    const float* sumRe = ArrayOf(SUM_RE);
    const float* sumIm = ArrayOf(SUM_IM);
    const float* differenceRe = ArrayOf(DIFFERENCE_RE);
    const float* differenceIm = ArrayOf(DIFFERENCE_IM);
    const float* rowKz = columnKx_ + columns_ + 4;
    const Vector t = Float4::Splat(time);
    const Vector zero = Float4::Splat(0.0f);

    // Evolves one row, or two: rows r and rows - r hold kz and -kz over the
    // same kx, so the same |k| and the same frequency, and share their sines,
    // cosines and kx/|k| (kx/|k| and kz/|k| are 0 at k = 0). Columns
    // [first, last), the first at elements a0 and b0 (b0 < 0: no mirror row).
    // A row's last vector may run past its end: it goes through a scratch
    // row, of which only the row's own elements are copied.
    std::complex<float> scratch[5][4];
    auto segment = [&](float kzValue, int first, int last, int a0, int b0) {
        const Vector kz = Float4::Splat(kzValue);
        for (int c = first; c < last; c += 4) {
            const int offset = c - first;
            const int a = a0 + offset;
            Vector sine, cosine;
            Float4::SinCos(Float4::Load(omega + a) * t, sine, cosine);
            const Vector kx = Float4::Load(columnKx_ + c);
            const Vector k2 = kx * kx + kz * kz;
            const Vector inverse = Float4::Select(k2 > zero, Float4::ReciprocalSqrt(k2));
            const Vector khatx = kx * inverse;
            const Vector khatz = kz * inverse;
            const bool whole = c + 4 <= last;
            for (int row = 0; row < 2; ++row) {
                const int element = row == 0 ? a : b0 + offset;
                if (row == 1 && b0 < 0) break;
                const Vector sign = Float4::Splat(row == 0 ? 1.0f : -1.0f);
                const Evolved h = EvolveFour(sumRe + element, sumIm + element, differenceRe + element,
                                             differenceIm + element, sine, cosine);
                if (whole) {
                    StoreFour(outputs, element, h, kx, sign * kz, khatx, sign * khatz);
                    continue;
                }
                std::complex<float>* const rows[5] = {scratch[0], scratch[1], scratch[2], scratch[3], scratch[4]};
                StoreFour(rows, 0, h, kx, sign * kz, khatx, sign * khatz);
                for (int field = 0; field < 5; ++field)
                    if (outputs[field])
                        std::memcpy(static_cast<void*>(outputs[field] + element), scratch[field],
                                    sizeof(std::complex<float>) * (last - c));
            }
        }
    };

    const int halfColumns = shape_.HalfColumns();
    const int nyquist = rows_ / 2;
    for (int r = 0; r <= nyquist; ++r) {
        const int mirror = rows_ - r;
        const bool paired = r > 0 && mirror != r && mirror < rows_;
        segment(rowKz[r], 0, halfColumns, r * halfColumns, paired ? mirror * halfColumns : -1);
    }
    // The rest of the Nyquist row, which its Hermitian part reads.
    segment(rowKz[nyquist], halfColumns, columns_, shape_.Elements(), -1);
}

void SpectrumEvolution::TakeHermitianParts(std::complex<float>* spectrum) const
{
    if (layout_ != HALF_SPECTRUM) return;
    const int halfColumns = shape_.HalfColumns();
    const int elements = shape_.Elements();
    FoldHermitianParts(shape_, spectrum, [spectrum, halfColumns, elements](int r, int c) {
        return spectrum[c < halfColumns ? r * halfColumns + c : elements + (c - halfColumns)];
    });
}

void SpectrumEvolution::MirrorRow(const float* source, float* target) const
{
    using Float4::Vector;
    const Vector conjugate{1.0f, -1.0f, 1.0f, -1.0f};
    // target[j] = conj(source[columns - j]) for j = 1 .. columns - 1, four
    // complex values (two vectors) at a time.
    int j = 1;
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
