#pragma once
// Four floats processed together through the compiler's generic vector
// extension (GCC and Clang), so the per-frame wave loops use SIMD registers
// on any target without intrinsics or special build flags.
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Marova {
namespace Float4 {

typedef float Vector __attribute__((vector_size(16)));
typedef std::uint32_t Mask __attribute__((vector_size(16)));

inline Vector Splat(float value) { return Vector{value, value, value, value}; }

inline Vector Sqrt(Vector v)
{
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    return Vector{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// 1 / sqrt(v) to about 2 ulp for positive normal v: the hardware estimate
// and one Newton step.
inline Vector ReciprocalSqrt(Vector v)
{
#if defined(__SSE__)
    const Vector estimate = _mm_rsqrt_ps(v);
    return estimate * (Splat(1.5f) - Splat(0.5f) * v * estimate * estimate);
#else
    return Splat(1.0f) / Sqrt(v);
#endif
}

// The lanes of v where the comparison mask holds, 0 elsewhere.
template <typename Comparison>
inline Vector Select(Comparison mask, Vector v)
{
    return (Vector)((Mask)mask & (Mask)v);
}

inline Vector Load(const float* source)
{
    Vector v;
    std::memcpy(&v, source, sizeof(v));
    return v;
}

inline void Store(float* target, Vector v) { std::memcpy(target, &v, sizeof(v)); }

#if defined(__clang__)
#define MAROVA_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
#define MAROVA_SHUFFLE2(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, Mask{i0, i1, i2, i3})
#endif

// Writes four complex numbers (re[k], im[k]) as eight interleaved floats.
inline void StoreComplex(float* target, Vector re, Vector im)
{
    Store(target, MAROVA_SHUFFLE2(re, im, 0, 4, 1, 5));
    Store(target + 4, MAROVA_SHUFFLE2(re, im, 2, 6, 3, 7));
}

// Writes four (a[k], b[k], c[k]) triples as twelve interleaved floats.
inline void StoreTriples(float* target, Vector a, Vector b, Vector c)
{
    const Vector ab01 = MAROVA_SHUFFLE2(a, b, 0, 4, 1, 5); // a0 b0 a1 b1
    const Vector ab23 = MAROVA_SHUFFLE2(a, b, 2, 6, 3, 7); // a2 b2 a3 b3
    const Vector head = MAROVA_SHUFFLE2(ab01, c, 3, 5, 0, 0); // b1 c1 - -
    Store(target, MAROVA_SHUFFLE2(ab01, c, 0, 1, 4, 2));     // a0 b0 c0 a1
    Store(target + 4, MAROVA_SHUFFLE2(head, ab23, 0, 1, 4, 5)); // b1 c1 a2 b2
    Store(target + 8, MAROVA_SHUFFLE2(ab23, c, 6, 2, 3, 7));    // c2 a3 b3 c3
}

// (v2, v3, v0, v1): swaps the two complex numbers a vector holds.
inline Vector SwapHalves(Vector v) { return MAROVA_SHUFFLE2(v, v, 2, 3, 0, 1); }

// (v1, v0, v3, v2): swaps the parts of each complex number a vector holds.
inline Vector SwapPairs(Vector v) { return MAROVA_SHUFFLE2(v, v, 1, 0, 3, 2); }

// (v0, v0, v1, v1) and (v2, v2, v3, v3): each lane doubled, to weight the
// complex numbers of two interleaved vectors.
inline Vector DoubleLow(Vector v) { return MAROVA_SHUFFLE2(v, v, 0, 0, 1, 1); }
inline Vector DoubleHigh(Vector v) { return MAROVA_SHUFFLE2(v, v, 2, 2, 3, 3); }

// Transposes four vectors in place (rows become columns).
inline void Transpose(Vector& a, Vector& b, Vector& c, Vector& d)
{
    const Vector ab0 = MAROVA_SHUFFLE2(a, b, 0, 4, 1, 5);
    const Vector ab1 = MAROVA_SHUFFLE2(a, b, 2, 6, 3, 7);
    const Vector cd0 = MAROVA_SHUFFLE2(c, d, 0, 4, 1, 5);
    const Vector cd1 = MAROVA_SHUFFLE2(c, d, 2, 6, 3, 7);
    a = MAROVA_SHUFFLE2(ab0, cd0, 0, 1, 4, 5);
    b = MAROVA_SHUFFLE2(ab0, cd0, 2, 3, 6, 7);
    c = MAROVA_SHUFFLE2(ab1, cd1, 0, 1, 4, 5);
    d = MAROVA_SHUFFLE2(ab1, cd1, 2, 3, 6, 7);
}

#undef MAROVA_SHUFFLE2

// sin and cos of each lane, to about 1e-7 for |x| up to a few million
// (beyond that a float argument has no fractional precision left anyway).
inline void SinCos(Vector x, Vector& sine, Vector& cosine)
{
    // The reduction runs in double: in float, q pi/2 is exact only while q
    // has at most 16 bits (|x| up to about 1e5, which a long run's phases
    // pass), and x 2/pi rounds to the wrong quadrant beyond that.
    typedef double Double4 __attribute__((vector_size(32)));
    typedef std::uint64_t Bits4 __attribute__((vector_size(32)));
    const Double4 xd = __builtin_convertvector(x, Double4);
    // Nearest multiple of pi/2: adding 1.5 * 2^52 rounds to an integer,
    // whose low bits are the quadrant.
    const Double4 shifter = {6755399441055744.0, 6755399441055744.0, 6755399441055744.0, 6755399441055744.0};
    const Double4 twoOverPi = {M_2_PI, M_2_PI, M_2_PI, M_2_PI};
    const Double4 halfPi = {M_PI_2, M_PI_2, M_PI_2, M_PI_2};
    const Double4 shifted = xd * twoOverPi + shifter;
    const Mask quadrant = __builtin_convertvector((Bits4)shifted, Mask);
    const Vector r = __builtin_convertvector(xd - (shifted - shifter) * halfPi, Vector);
    const Vector r2 = r * r;
    const Vector s = r + r * r2 * (Splat(-1.6666654611e-1f) + r2 * (Splat(8.3321608736e-3f) + r2 * Splat(-1.9515295891e-4f)));
    const Vector c = Splat(1.0f) - Splat(0.5f) * r2
                     + r2 * r2 * (Splat(4.166664568298827e-2f) + r2 * (Splat(-1.388731625493765e-3f) + r2 * Splat(2.443315711809948e-5f)));
    // Odd quadrants swap sine and cosine; the quadrant's bits give the signs.
    const Mask swap = Mask{0, 0, 0, 0} - (quadrant & 1);
    const Mask si = (Mask)s;
    const Mask ci = (Mask)c;
    const Mask sinSign = (quadrant & 2) << 30;
    const Mask cosSign = ((quadrant + 1) & 2) << 30;
    const Mask sinBits = ((si & ~swap) | (ci & swap)) ^ sinSign;
    const Mask cosBits = ((ci & ~swap) | (si & swap)) ^ cosSign;
    sine = (Vector)sinBits;
    cosine = (Vector)cosBits;
}

} // namespace Float4
} // namespace Marova
