/*
 * The arithmetic of one wave-field step, value by value, written once for
 * every place it runs: the library's half-spectrum evolution, the FFT
 * plug-ins' CPU reference, the CUDA kernels (host and device functions), the
 * OpenCL kernels (the build puts this file in front of the kernels of
 * FFTWaterModel.cl) and the compute-shader kernels (likewise in front of
 * those of FFTWaterModel.hlsl, after a line defining MAROVA_HLSL). Plain C
 * in the subset the four compilers share, so no namespaces, references,
 * pointers or overloads, and no HLSL keyword (out, in) as a name.
 *
 * Grid conventions: nx columns along x, ny rows along y; the spectrum is
 * centred, so grid index i of n stands for the wave number (i - n/2) 2 pi / L.
 */
#ifndef MAROVA_WAVE_FIELD_MATH_H
#define MAROVA_WAVE_FIELD_MATH_H

/* MAROVA_SINCOS(x, s, c) sets s and c (plain names): one argument reduction
   for both. MAROVA_STRUCT(Name) opens a structure used as Name: C needs a
   typedef for that, which HLSL refuses (its structure names are types). */
#if defined(__OPENCL_VERSION__)
#define MAROVA_WAVE_FN static inline
#define MAROVA_SQRT sqrt
#define MAROVA_SINCOS(x, s, c) ((s) = sincos((x), &(c)))
#define MAROVA_STRUCT(name) typedef struct name name; struct name
#elif defined(MAROVA_HLSL)
#define MAROVA_WAVE_FN
#define MAROVA_SQRT sqrt
#define MAROVA_SINCOS(x, s, c) sincos((x), (s), (c))
#define MAROVA_STRUCT(name) struct name
#else
#include <math.h>
#if defined(__CUDACC__)
#define MAROVA_WAVE_FN static inline __host__ __device__
#else
#define MAROVA_WAVE_FN static inline
#endif
#define MAROVA_SQRT sqrtf
#define MAROVA_SINCOS(x, s, c) sincosf((x), &(s), &(c))
#define MAROVA_STRUCT(name) typedef struct name name; struct name
#endif

/* 2 pi rounded to single precision. */
#define MAROVA_TWO_PI 6.2831855f

MAROVA_STRUCT(MarovaComplex) {
    float re;
    float im;
};

/* The three spectra of one wave vector at a time: height, then the
   horizontal displacements Dx along x and Dz along y. */
MAROVA_STRUCT(MarovaSpectra) {
    MarovaComplex height;
    MarovaComplex dx;
    MarovaComplex dz;
};

/* One texel of each output texture: displacement (lambda Dx, lambda Dz, h, 1)
   and slope-foam (normal x, y, z, foam). */
MAROVA_STRUCT(MarovaTexels) {
    float displacement[4];
    float slopeFoam[4];
};

/* The wave number of grid index i of n along a tile of length L. */
MAROVA_WAVE_FN float MarovaWaveNumber(int index, int count, float length)
{
    return (float)(index - count / 2) * MAROVA_TWO_PI / length;
}

/* The sign that undoes the centring of the spectrum at (x, y): -1 where
   x + y is odd. */
MAROVA_WAVE_FN float MarovaCentringSign(int x, int y)
{
    return ((x + y) & 1) ? -1.0f : 1.0f;
}

/* The spectra at time t of the wave vector (kx, ky) with frequency omega,
   from its initial amplitude a = h0(k) and the opposite one b = h0(-k):
   h = a e^(i omega t) + conj(b) e^(-i omega t), Dx = i (kx / |k|) h,
   Dz = i (ky / |k|) h (both 0 at k = 0). */
MAROVA_WAVE_FN MarovaSpectra MarovaEvolveSpectrum(MarovaComplex a, MarovaComplex b, float omega, float time,
                                                  float kx, float ky)
{
    float s, c;
    MAROVA_SINCOS(omega * time, s, c);
    MarovaSpectra result;
    result.height.re = a.re * c - a.im * s + b.re * c - b.im * s;
    result.height.im = a.re * s + a.im * c - b.re * s - b.im * c;
    const float k2 = kx * kx + ky * ky;
    float ux = 0.0f, uy = 0.0f;
    if (k2 > 0.0f) {
        const float k = MAROVA_SQRT(k2);
        ux = kx / k;
        uy = ky / k;
    }
    result.dx.re = -ux * result.height.im;
    result.dx.im = ux * result.height.re;
    result.dz.re = -uy * result.height.im;
    result.dz.im = uy * result.height.re;
    return result;
}

/* i w h: the spectrum of a derivative-like field (slope, displacement) with
   weight w from the height spectrum h. */
MAROVA_WAVE_FN MarovaComplex MarovaTimesI(MarovaComplex h, float w)
{
    MarovaComplex result;
    result.re = -w * h.im;
    result.im = w * h.re;
    return result;
}

/* The Nyquist lines. A real field is the real part of the full transform of
   the spectra above, which is the transform of their conjugate-symmetric
   part; a half-spectrum (complex-to-real) transform must be given that part
   itself. Inside the grid an element's mirror is its opposite wave vector
   and the spectra are symmetric already. On the lines x = 0 and y = 0 the
   grid holds only the -n/2 end and an element's mirror in the grid,
   (-x mod nx, -y mod ny), is not its opposite: there the height spectrum's
   symmetric part is the mean of h(k) and conj h(mirror), and a derivative
   across the line (x on the line x = 0, y on y = 0), whose weight the mirror
   does not negate, takes the half difference instead.

   From a = h0(x, y), b = h0(nx - x, ny - y) and the same two for the mirror,
   the symmetric and antisymmetric height spectra at time t. */
MAROVA_STRUCT(MarovaNyquistSpectra) {
    MarovaComplex symmetric;
    MarovaComplex antisymmetric;
};

MAROVA_WAVE_FN MarovaNyquistSpectra MarovaEvolveNyquist(MarovaComplex a, MarovaComplex b, MarovaComplex mirrorA,
                                                       MarovaComplex mirrorB, float omega, float time)
{
    /* conj h(mirror) = mirrorB e^(i omega t) + conj(mirrorA) e^(-i omega t);
       the mirror has the same |k|, so the same omega. */
    float s, c;
    MAROVA_SINCOS(omega * time, s, c);
    MarovaNyquistSpectra result;
    const float pRe = a.re * c - a.im * s, pIm = a.re * s + a.im * c;                 /* a e^(iwt) */
    const float qRe = b.re * c - b.im * s, qIm = -b.re * s - b.im * c;                /* conj(b) e^(-iwt) */
    const float mpRe = mirrorB.re * c - mirrorB.im * s, mpIm = mirrorB.re * s + mirrorB.im * c;
    const float mqRe = mirrorA.re * c - mirrorA.im * s, mqIm = -mirrorA.re * s - mirrorA.im * c;
    result.symmetric.re = 0.5f * ((pRe + qRe) + (mpRe + mqRe));
    result.symmetric.im = 0.5f * ((pIm + qIm) + (mpIm + mqIm));
    result.antisymmetric.re = 0.5f * ((pRe + qRe) - (mpRe + mqRe));
    result.antisymmetric.im = 0.5f * ((pIm + qIm) - (mpIm + mqIm));
    return result;
}

/* The texels at a cell from the real fields there (h, dx, dz) and at its four
   wrapped neighbours: L and R at x - 1 and x + 1, U and D at y - 1 and y + 1.
   deltaX and deltaY are twice the cell sizes; lambda is the choppiness. */
MAROVA_WAVE_FN MarovaTexels MarovaComputeTexels(float h, float dx, float dz, float hL, float hR, float hU, float hD,
                                                float dxL, float dxR, float dxU, float dxD, float dzL, float dzR,
                                                float dzU, float dzD, float deltaX, float deltaY, float lambda)
{
    MarovaTexels result;
    result.displacement[0] = lambda * dx;
    result.displacement[1] = lambda * dz;
    result.displacement[2] = h;
    result.displacement[3] = 1.0f;

    /* Spans between the displaced neighbours (without lambda), the slopes
       over them and the normal of the tangents (1, 0, gx) and (0, 1, gy). */
    const float sx = deltaX + dxR - dxL;
    const float sy = deltaY + dzD - dzU;
    const float gx = (hR - hL) / sx;
    const float gy = (hD - hU) / sy;
    const float inverseLength = 1.0f / MAROVA_SQRT(gx * gx + gy * gy + 1.0f);
    result.slopeFoam[0] = -gx * inverseLength;
    result.slopeFoam[1] = -gy * inverseLength;
    result.slopeFoam[2] = inverseLength;

    /* Foam where the choppy displacement folds or compresses the surface:
       one minus the Jacobian's determinant. */
    const float jxx = 1.0f + lambda * (dxR - dxL) / sx;
    const float jyy = 1.0f + lambda * (dzD - dzU) / sy;
    const float jxy = lambda * (dxD - dxU) / sy;
    const float jyx = lambda * (dzR - dzL) / sx;
    result.slopeFoam[3] = 1.0f - (jxx * jyy - jxy * jyx);
    return result;
}

#endif
