// The compute-shader FFT module's kernels (cs_5_0), one simulation step of
// the wave field on the GPU. The build writes FFTWaterModel.hlsl into the
// ocean resource folder as a line defining MAROVA_HLSL, WaveFieldMath.h and
// this file. Fields hold sample (x, y) at y * nx + x.
//
//  ProcessWater     t0 h0 (nx + 1) x (ny + 1) complex values, t1 the dispersion
//                   table; writes u0: the spectra of height, Dx and Dz at time t,
//                   three complex fields one after the other.
//  FlipSigns        t0 the inverse transform of those spectra; writes u0: the
//                   real fields h, Dx, Dz, negated where x + y is odd (the
//                   spectrum is centred on k = 0).
//  ComputeTextures  t0 those fields; writes u0 the displacement texture
//                   (lambda Dx, lambda Dz, h, 1), u1 the slope-foam texture
//                   (surface normal, foam) and u2 the foam field.

cbuffer WaveConstants : register(b0)
{
    float time : packoffset(c0.x);
    uint nx : packoffset(c0.y);
    uint ny : packoffset(c0.z);
    float depth : packoffset(c0.w);
    float Lx : packoffset(c1.x);
    float Ly : packoffset(c1.y);
    float cellX : packoffset(c1.z);   // 2 Lx / nx
    float cellY : packoffset(c1.w);   // 2 Ly / ny
    float lambda : packoffset(c2.x);  // choppiness
    float deltaTime : packoffset(c2.y);
};

// ProcessWater
StructuredBuffer<float2> h0 : register(t0);
StructuredBuffer<float> dispersion : register(t1);
RWByteAddressBuffer spectra : register(u0);

// FlipSigns
ByteAddressBuffer transformed : register(t0);
RWStructuredBuffer<float> results : register(u0);

// ComputeTextures
StructuredBuffer<float> fields : register(t0);
RWTexture2D<float4> displacement : register(u0);
RWTexture2D<float4> slopeFoam : register(u1);
RWStructuredBuffer<float> foam : register(u2);

MarovaComplex Complex(float2 value)
{
    MarovaComplex c;
    c.re = value.x;
    c.im = value.y;
    return c;
}

float2 Float2(MarovaComplex c)
{
    return float2(c.re, c.im);
}

[numthreads(16, 16, 1)]
void ProcessWater(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= nx || id.y >= ny) return;
    uint x = id.x;
    uint y = id.y;
    MarovaSpectra s = MarovaEvolveSpectrum(Complex(h0[y * (nx + 1) + x]), Complex(h0[(ny - y) * (nx + 1) + (nx - x)]),
                                           dispersion[y * nx + x], time, MarovaWaveNumber((int)x, (int)nx, Lx),
                                           MarovaWaveNumber((int)y, (int)ny, Ly));
    uint cell = y * nx + x;
    uint field = nx * ny;
    spectra.Store2(cell * 8, asuint(Float2(s.height)));
    spectra.Store2((field + cell) * 8, asuint(Float2(s.dx)));
    spectra.Store2((2 * field + cell) * 8, asuint(Float2(s.dz)));
}

[numthreads(16, 16, 1)]
void FlipSigns(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= nx || id.y >= ny) return;
    uint cell = id.y * nx + id.x;
    uint field = nx * ny;
    float sign = MarovaCentringSign((int)id.x, (int)id.y);
    for (uint f = 0; f < 3; ++f)
        results[f * field + cell] = sign * asfloat(transformed.Load((f * field + cell) * 8));
}

float H(uint x, uint y) { return fields[y * nx + x]; }
float DX(uint x, uint y) { return fields[nx * ny + y * nx + x]; }
float DZ(uint x, uint y) { return fields[2 * nx * ny + y * nx + x]; }

[numthreads(16, 16, 1)]
void ComputeTextures(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= nx || id.y >= ny) return;
    uint x = id.x;
    uint y = id.y;
    // Neighbours wrap around: the field tiles.
    uint xl = x == 0 ? nx - 1 : x - 1;
    uint xr = x == nx - 1 ? 0 : x + 1;
    uint yu = y == 0 ? ny - 1 : y - 1;
    uint yd = y == ny - 1 ? 0 : y + 1;
    MarovaTexels t = MarovaComputeTexels(H(x, y), DX(x, y), DZ(x, y), H(xl, y), H(xr, y), H(x, yu), H(x, yd),
                                         DX(xl, y), DX(xr, y), DX(x, yu), DX(x, yd), DZ(xl, y), DZ(xr, y),
                                         DZ(x, yu), DZ(x, yd), cellX, cellY, lambda);
    displacement[id.xy] = float4(t.displacement[0], t.displacement[1], t.displacement[2], t.displacement[3]);
    slopeFoam[id.xy] = float4(t.slopeFoam[0], t.slopeFoam[1], t.slopeFoam[2], t.slopeFoam[3]);
    foam[y * nx + x] = t.slopeFoam[3];
}
