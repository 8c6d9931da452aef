/*
 * Computes a wave field on the CPU from an initial spectrum. RandomSpectrum makes h0;
 * ComputeWaveField evolves it to the asked time, transforms height, dx and dz to space, and
 * derives the displacement and slope-foam texels from neighbouring cells. SlopeFoamTolerance then
 * takes that result with the same inputs. Two row lengths are in use: h0 has nx + 1 values a row,
 * the other arrays count nx cells.
 */
#include "support/WaveFieldReference.h"

#include "common/DispersionTable.h"
#include "shared/WaveFieldMath.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace MarovaPluginTest {

namespace {

// Unnormalised inverse transform of a complex nx by ny field; the real part
// with the centring sign.
std::vector<float> InverseTransform(std::vector<std::complex<float>> spectrum, int nx, int ny)
{
    // FFTW takes the slowest dimension first, hence ny before nx. The transform runs in place on
    // the by-value copy, and FFTW_ESTIMATE plans without overwriting the array, which is already
    // filled here.
    fftwf_plan plan = fftwf_plan_dft_2d(ny, nx, reinterpret_cast<fftwf_complex*>(spectrum.data()),
                                        reinterpret_cast<fftwf_complex*>(spectrum.data()), FFTW_BACKWARD,
                                        FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<float> field(static_cast<std::size_t>(nx) * ny);
    // The spectrum has k = 0 at its middle cell, while the transform expects it at index 0. That
    // shift by half a grid comes out as a sign alternating from cell to cell.
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) field[y * nx + x] = MarovaCentringSign(x, y) * spectrum[y * nx + x].real();
    return field;
}

} // namespace

WaveField ComputeWaveField(const WaveFieldInputs& in)
{
    const int nx = in.nx, ny = in.ny;
    Marova::Plugin::DispersionTable table;
    table.Allocate(nx, ny);
    table.SetGrid(in.sizeX, in.sizeY, in.gravity);
    table.Update(in.depth, in.loopPeriod);

    std::vector<std::complex<float>> spectra[3];
    for (auto& spectrum : spectra) spectrum.resize(static_cast<std::size_t>(nx) * ny);
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const std::complex<float> a = in.h0[y * (nx + 1) + x];
            // The partner at -k, which the evolution conjugates. On a 64 by 32 grid, cell (40, 10)
            // pairs with (24, 22): 8 columns right and 6 rows below the middle against the
            // opposite. Cell (0, 0) pairs with (64, 32), which is why h0 needs the extra row and
            // column.
            const std::complex<float> b = in.h0[(ny - y) * (nx + 1) + (nx - x)];
            const MarovaSpectra s = MarovaEvolveSpectrum(
                MarovaComplex{a.real(), a.imag()}, MarovaComplex{b.real(), b.imag()}, table.Data()[y * nx + x],
                in.time, MarovaWaveNumber(x, nx, in.sizeX), MarovaWaveNumber(y, ny, in.sizeY));
            spectra[0][y * nx + x] = {s.height.re, s.height.im};
            spectra[1][y * nx + x] = {s.dx.re, s.dx.im};
            spectra[2][y * nx + x] = {s.dz.re, s.dz.im};
        }
    }

    WaveField out;
    out.height = InverseTransform(spectra[0], nx, ny);
    out.dx = InverseTransform(spectra[1], nx, ny);
    out.dz = InverseTransform(spectra[2], nx, ny);
    out.displacement.resize(4 * static_cast<std::size_t>(nx) * ny);
    out.slopeFoam.resize(4 * static_cast<std::size_t>(nx) * ny);
    out.foam.resize(static_cast<std::size_t>(nx) * ny);
    // Twice the cell size, the distance between the two neighbours of a cell: 512 units over 64
    // cells gives 16.
    const float deltaX = 2.0f * in.sizeX / nx, deltaY = 2.0f * in.sizeY / ny;
    for (int y = 0; y < ny; ++y) {
        for (int x = 0; x < nx; ++x) {
            const int i = y * nx + x;
            // The patch repeats, so neighbours wrap round: in a row of 64 the left of cell 0 is
            // cell 63, and the right of cell 63 is cell 0.
            const int l = y * nx + (x > 0 ? x - 1 : nx - 1), r = y * nx + (x + 1 < nx ? x + 1 : 0);
            const int u = (y > 0 ? y - 1 : ny - 1) * nx + x, d = (y + 1 < ny ? y + 1 : 0) * nx + x;
            const std::vector<float>&h = out.height, &dx = out.dx, &dz = out.dz;
            const MarovaTexels t = MarovaComputeTexels(h[i], dx[i], dz[i], h[l], h[r], h[u], h[d], dx[l], dx[r], dx[u],
                                                       dx[d], dz[l], dz[r], dz[u], dz[d], deltaX, deltaY,
                                                       in.choppiness);
            for (int c = 0; c < 4; ++c) {
                out.displacement[4 * i + c] = t.displacement[c];
                out.slopeFoam[4 * i + c] = t.slopeFoam[c];
            }
            out.foam[i] = t.slopeFoam[3];
        }
    }
    return out;
}

float SlopeFoamTolerance(const WaveField& field, const WaveFieldInputs& inputs, int x, int y)
{
    const int nx = inputs.nx, ny = inputs.ny;
    const int l = y * nx + (x > 0 ? x - 1 : nx - 1), r = y * nx + (x + 1 < nx ? x + 1 : 0);
    const int u = (y > 0 ? y - 1 : ny - 1) * nx + x, d = (y + 1 < ny ? y + 1 : 0) * nx + x;
    const float deltaX = 2.0f * inputs.sizeX / nx, deltaY = 2.0f * inputs.sizeY / ny;
    // With deltaX 16 and neighbours displaced 12 towards each other the span is 4 and the
    // magnification 4. It enters squared, so without foam the tolerance grows from 1e-4 to 1.6e-3.
    const float spanX = std::fabs(deltaX + field.dx[r] - field.dx[l]);
    const float spanY = std::fabs(deltaY + field.dz[d] - field.dz[u]);
    const float magnification = std::max(deltaX / spanX, deltaY / spanY);
    return 1e-4f * magnification * magnification * (1.0f + std::fabs(field.foam[y * nx + x]));
}

std::vector<std::complex<float>> RandomSpectrum(int nx, int ny, float sizeX, float sizeY, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gaussian;
    std::vector<std::complex<float>> h0(static_cast<std::size_t>(nx + 1) * (ny + 1));
    for (int y = 0; y <= ny; ++y) {
        for (int x = 0; x <= nx; ++x) {
            const float kx = MarovaWaveNumber(x, nx, sizeX), ky = MarovaWaveNumber(y, ny, sizeY);
            const float k2 = kx * kx + ky * ky;
            // Long waves carry the energy; 1 m amplitude at about 100 m.
            float amplitude = k2 > 0.0f ? 0.004f / k2 * std::exp(-k2 * 400.0f) + 0.02f * std::exp(-k2 * 100.0f) : 0.0f;
            // Some energy on the Nyquist lines, where half-spectrum transforms need care.
            if (x == 0 || y == 0 || x == nx || y == ny) amplitude = 0.01f;
            // Braces evaluate left to right, so the real part is drawn first. Both draws happen
            // even for a zero amplitude, as at k = 0, so changing amplitudes does not shift the
            // random sequence.
            h0[y * (nx + 1) + x] = {amplitude * gaussian(random), amplitude * gaussian(random)};
        }
    }
    return h0;
}

} // namespace MarovaPluginTest
