/*
 * The OpenCL plug-in's per-cell kernels. The build writes FFTWaterModel.cl
 * into the ocean resource folder as WaveFieldMath.h followed by this file.
 * Every work item owns one cell of the nx by ny grid; ranges may be rounded
 * up, so items beyond the grid do nothing.
 */

/* The spectra of one step: height, then the displacements along x and y,
   each a complex nx by ny field, x fastest, one after the other. */
__kernel void ProcessWater(__global const float2* h0, __global const float* dispersion, __global float2* spectra,
                           float time, float2 size, uint2 dims)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int nx = dims.x, ny = dims.y;
    if (x >= nx || y >= ny) return;
    const float2 a = h0[y * (nx + 1) + x];
    const float2 b = h0[(ny - y) * (nx + 1) + (nx - x)];
    const MarovaComplex ca = {a.x, a.y};
    const MarovaComplex cb = {b.x, b.y};
    const MarovaSpectra s = MarovaEvolveSpectrum(ca, cb, dispersion[y * nx + x], time,
                                                 MarovaWaveNumber(x, nx, size.x), MarovaWaveNumber(y, ny, size.y));
    const int i = y * nx + x;
    const int field = nx * ny;
    spectra[i] = (float2)(s.height.re, s.height.im);
    spectra[field + i] = (float2)(s.dx.re, s.dx.im);
    spectra[2 * field + i] = (float2)(s.dz.re, s.dz.im);
}

/* The two output textures and the foam field from the real fields h, Dx, Dz
   (one after the other in results). deltaTime is not used. */
__kernel void CreateTextures(__global const float* results, __write_only image2d_t displacement,
                             __write_only image2d_t slopeFoam, uint2 dims, float2 delta, float lambda,
                             float deltaTime, __global float* foam)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int nx = dims.x, ny = dims.y;
    if (x >= nx || y >= ny) return;
    const int field = nx * ny;
    __global const float* h = results;
    __global const float* dx = results + field;
    __global const float* dz = results + 2 * field;
    const int i = y * nx + x;
    const int l = y * nx + (x > 0 ? x - 1 : nx - 1);
    const int r = y * nx + (x + 1 < nx ? x + 1 : 0);
    const int u = (y > 0 ? y - 1 : ny - 1) * nx + x;
    const int d = (y + 1 < ny ? y + 1 : 0) * nx + x;
    const MarovaTexels t = MarovaComputeTexels(h[i], dx[i], dz[i], h[l], h[r], h[u], h[d], dx[l], dx[r], dx[u], dx[d],
                                               dz[l], dz[r], dz[u], dz[d], delta.x, delta.y, lambda);
    const int2 at = (int2)(x, y);
    write_imagef(displacement, at,
                 (float4)(t.displacement[0], t.displacement[1], t.displacement[2], t.displacement[3]));
    write_imagef(slopeFoam, at, (float4)(t.slopeFoam[0], t.slopeFoam[1], t.slopeFoam[2], t.slopeFoam[3]));
    foam[i] = t.slopeFoam[3];
}
