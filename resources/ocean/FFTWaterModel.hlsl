// The compute-shader FFT module's kernels (cs_5_0), one simulation step of
// the wave field on the GPU. Fields hold sample (x, y) at y * nx + x.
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

static const float kTwoPi = 6.2831855;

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

[numthreads(16, 16, 1)]
void ProcessWater(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= nx || id.y >= ny) return;
    uint x = id.x;
    uint y = id.y;
    float2 a = h0[y * (nx + 1) + x];
    float2 b = h0[(ny - y) * (nx + 1) + (nx - x)];
    float phase = dispersion[y * nx + x] * time;
    float c = cos(phase);
    float s = sin(phase);
    // h~ = a e^(i w t) + conj(b) e^(-i w t)
    float2 h = float2(a.x * c - a.y * s + b.x * c - b.y * s, a.x * s + a.y * c - b.x * s - b.y * c);
    float kx = ((float)x - (float)(nx / 2)) * kTwoPi / Lx;
    float ky = ((float)y - (float)(ny / 2)) * kTwoPi / Ly;
    float k2 = kx * kx + ky * ky;
    float2 dx = float2(0.0, 0.0);
    float2 dz = float2(0.0, 0.0);
    if (k2 > 0.0) {
        float k = sqrt(k2);
        // i (k / |k|) h~
        dx = float2(-(kx / k) * h.y, (kx / k) * h.x);
        dz = float2(-(ky / k) * h.y, (ky / k) * h.x);
    }
    uint cell = y * nx + x;
    uint field = nx * ny;
    spectra.Store2(cell * 8, asuint(h));
    spectra.Store2((field + cell) * 8, asuint(dx));
    spectra.Store2((2 * field + cell) * 8, asuint(dz));
}

[numthreads(16, 16, 1)]
void FlipSigns(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= nx || id.y >= ny) return;
    uint cell = id.y * nx + id.x;
    uint field = nx * ny;
    float sign = ((id.x + id.y) & 1) != 0 ? -1.0 : 1.0;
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

    displacement[id.xy] = float4(lambda * DX(x, y), lambda * DZ(x, y), H(x, y), 1.0);

    float sx = cellX + DX(xr, y) - DX(xl, y);
    float sy = cellY + DZ(x, yd) - DZ(x, yu);
    float gx = (H(xr, y) - H(xl, y)) / sx;
    float gy = (H(x, yd) - H(x, yu)) / sy;
    float3 normal = float3(-gx, -gy, 1.0) / sqrt(gx * gx + gy * gy + 1.0);

    // Where the choppy displacement folds or compresses the surface, foam.
    float jxx = 1.0 + lambda * (DX(xr, y) - DX(xl, y)) / sx;
    float jyy = 1.0 + lambda * (DZ(x, yd) - DZ(x, yu)) / sy;
    float jxy = lambda * (DX(x, yd) - DX(x, yu)) / sy;
    float jyx = lambda * (DZ(xr, y) - DZ(xl, y)) / sx;
    float folding = 1.0 - (jxx * jyy - jxy * jyx);

    slopeFoam[id.xy] = float4(normal, folding);
    foam[y * nx + x] = folding;
}
