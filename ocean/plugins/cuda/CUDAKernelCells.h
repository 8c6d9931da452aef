#pragma once
// One cell of each of the CUDA plug-in's kernels: the kernels only find their
// cell from the thread's place and call these, and the tests run the same
// functions over the grid on the host, so the module's arithmetic is checked
// on a machine without a device.
#include "shared/WaveFieldMath.h"

namespace Marova::CUDACells {

// The spectra of one step at half-spectrum cell (x, y), x <= nx / 2: height
// into s0, the displacements along x and y into s1 and s2 (complex, rows of
// nx / 2 + 1 values). h0 is (ny + 1) rows of (nx + 1) complex values, the
// dispersion table nx * ny floats. On the Nyquist lines the spectra are made
// conjugate-symmetric, which a complex-to-real transform needs.
MAROVA_WAVE_FN void ProcessWater(unsigned int x, unsigned int y, const float* h0, const float* table, float* s0,
                                 float* s1, float* s2, float time, unsigned int nx, unsigned int ny, float sizeX,
                                 float sizeY)
{
    const unsigned int row = nx + 1;
    const MarovaComplex a = {h0[2 * (y * row + x)], h0[2 * (y * row + x) + 1]};
    const MarovaComplex b = {h0[2 * ((ny - y) * row + (nx - x))], h0[2 * ((ny - y) * row + (nx - x)) + 1]};
    const float omega = table[y * nx + x];
    const float kx = MarovaWaveNumber((int)x, (int)nx, sizeX);
    const float ky = MarovaWaveNumber((int)y, (int)ny, sizeY);
    MarovaSpectra s;
    if (x == 0 || y == 0) {
        const unsigned int mx = (nx - x) % nx, my = (ny - y) % ny; /* the mirror in the grid */
        const MarovaComplex mirrorA = {h0[2 * (my * row + mx)], h0[2 * (my * row + mx) + 1]};
        const MarovaComplex mirrorB = {h0[2 * ((ny - my) * row + (nx - mx))], h0[2 * ((ny - my) * row + (nx - mx)) + 1]};
        const MarovaNyquistSpectra n = MarovaEvolveNyquist(a, b, mirrorA, mirrorB, omega, time);
        const float k = MAROVA_SQRT(kx * kx + ky * ky);
        s.height = n.symmetric;
        s.dx = MarovaTimesI(x == 0 ? n.antisymmetric : n.symmetric, k > 0.0f ? kx / k : 0.0f);
        s.dz = MarovaTimesI(y == 0 ? n.antisymmetric : n.symmetric, k > 0.0f ? ky / k : 0.0f);
    } else {
        s = MarovaEvolveSpectrum(a, b, omega, time, kx, ky);
    }
    const unsigned int i = y * (nx / 2 + 1) + x;
    s0[2 * i] = s.height.re;
    s0[2 * i + 1] = s.height.im;
    s1[2 * i] = s.dx.re;
    s1[2 * i + 1] = s.dx.im;
    s2[2 * i] = s.dz.re;
    s2[2 * i + 1] = s.dz.im;
}

// The centring sign of one transformed real sample.
MAROVA_WAVE_FN void FlipSigns(unsigned int x, unsigned int y, float* field, unsigned int nx)
{
    field[y * nx + x] *= MarovaCentringSign((int)x, (int)y);
}

// The texels of both textures (four floats each) and the foam at (x, y)
// from the real fields h, Dx and Dz.
MAROVA_WAVE_FN void CreateTextures(unsigned int x, unsigned int y, const float* h, const float* dx, const float* dz,
                                   float* displacement, float* slopeFoam, float* foam, unsigned int nx,
                                   unsigned int ny, float deltaX, float deltaY, float lambda)
{
    const unsigned int i = y * nx + x;
    const unsigned int l = y * nx + (x > 0 ? x - 1 : nx - 1), r = y * nx + (x + 1 < nx ? x + 1 : 0);
    const unsigned int u = (y > 0 ? y - 1 : ny - 1) * nx + x, d = (y + 1 < ny ? y + 1 : 0) * nx + x;
    const MarovaTexels t = MarovaComputeTexels(h[i], dx[i], dz[i], h[l], h[r], h[u], h[d], dx[l], dx[r], dx[u], dx[d],
                                               dz[l], dz[r], dz[u], dz[d], deltaX, deltaY, lambda);
    for (int c = 0; c < 4; ++c) {
        displacement[4 * i + c] = t.displacement[c];
        slopeFoam[4 * i + c] = t.slopeFoam[c];
    }
    foam[i] = t.slopeFoam[3];
}

} // namespace Marova::CUDACells
