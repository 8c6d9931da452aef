#pragma once
// The input of a real-output inverse transform, made from a wave field's
// centred spectrum. The water model's spectra are centred: element (i, j) of a
// rows x columns grid holds wave number (i - rows/2, j - columns/2), and the
// field they give is the real part of the transform times (-1)^(row + column).
// Shifting the spectrum by half the grid in both directions takes that sign
// away, and a real-output transform needs only the first columns/2 + 1
// columns of the result: the "half spectrum", in the order FFTW's
// complex-to-real transforms read it.
//
// The real part of a transform is the transform of the spectrum's Hermitian
// part, (X(k) + conj(X(-k))) / 2. Every element whose -k lies in the grid is
// already the conjugate of its mirror; only the Nyquist row and column, whose
// mirrors alias back into the grid, need that part taken explicitly. With it
// the real-output transform gives the same field as the complex one.
#include <complex>
#include <initializer_list>

namespace Marova {

struct HalfSpectrumShape {
    int rows = 0;    // full grid
    int columns = 0; // full grid

    int HalfColumns() const { return columns / 2 + 1; }
    int Elements() const { return rows * HalfColumns(); }
    // The centred element held at half-spectrum row r, column c (any c below
    // columns: past the half it is the element a full spectrum would hold).
    int CentredRow(int r) const { return (r + rows / 2) % rows; }
    int CentredColumn(int c) const { return (c + columns / 2) % columns; }
};

// Replaces the elements of the Nyquist row and column and of the column of
// kx = 0 in half (rows x HalfColumns, row after row) by their Hermitian part.
// value(r, c) gives the spectrum's own element at half-spectrum row r and
// column c: c below HalfColumns for every row, and any c below columns for
// the Nyquist row (rows / 2). It may read half itself: each element is read
// before anything is written over it, and the columns past the half are
// never written.
template <typename Value>
void FoldHermitianParts(const HalfSpectrumShape& shape, std::complex<float>* half, Value value)
{
    const int rows = shape.rows;
    const int columns = shape.columns;
    const int halfColumns = shape.HalfColumns();
    // Column 0 is kx = 0, column columns/2 the Nyquist column: each is its
    // own mirror column. The pairs are written together so both read the
    // spectrum's own values.
    for (int r = 0; r <= rows / 2; ++r) {
        const int m = (rows - r) % rows;
        for (int c : {0, columns / 2}) {
            const std::complex<float> a = value(r, c);
            const std::complex<float> b = value(m, c);
            half[r * halfColumns + c] = 0.5f * (a + std::conj(b));
            half[m * halfColumns + c] = 0.5f * (b + std::conj(a));
            if (columns / 2 == 0) break;
        }
    }
    // The Nyquist row is its own mirror row; its columns mirror each other.
    const int nyquist = rows / 2;
    for (int c = 1; c < columns / 2; ++c)
        half[nyquist * halfColumns + c] = 0.5f * (value(nyquist, c) + std::conj(value(nyquist, columns - c)));
}

} // namespace Marova
