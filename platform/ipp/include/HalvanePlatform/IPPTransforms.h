#pragma once
// The few Intel IPP image-transform calls the IPP FFT plug-in makes, in IPP's
// names and signatures, implemented here on FFTW's single-precision
// transforms: sizing, setting up and running an unnormalised inverse 2-D
// transform from a packed half spectrum to a real image, the packing of a
// half spectrum, and the aligned allocator the transform setups live in.
//
// Images are width (x, fastest) by height (y) samples; steps are row pitches
// in bytes. Both dimensions are powers of two given by their orders
// (width = 1 << orderX), each order at least 1.
//
// The packed format holds the non-redundant half of the spectrum X(u, v) of a
// real image, u in [0, width/2], v in [0, height), in exactly width * height
// floats. Row v holds, for the interior columns u = 1 .. width/2 - 1, the
// real part of X(u, v) at float 2u - 1 and the imaginary part at 2u. The two
// columns that are their own mirror, u = 0 (float 0 of each row) and
// u = width/2 (float width - 1), are each conjugate-symmetric along v and
// packed down the rows: row 0 holds Re X(u, 0); rows 2m - 1 and 2m hold the
// real and imaginary parts of X(u, m) for m = 1 .. height/2 - 1; row
// height - 1 holds Re X(u, height/2). What a half spectrum holds beyond that
// symmetry (the imaginary parts at the four self-conjugate points, and rows
// v > height/2 of those two columns) is not kept.
#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp32f = float;

struct Ipp32fc {
    Ipp32f re;
    Ipp32f im;
};

struct IppiSize {
    int width;
    int height;
};

using IppStatus = int;
enum : IppStatus {
    ippStsNoErr = 0,
    ippStsNullPtrErr = -8,
    ippStsSizeErr = -6,
    ippStsStepErr = -14,
    ippStsMemAllocErr = -9,
    ippStsFftOrderErr = -15,
    ippStsFftFlagErr = -16,
    ippStsContextMatchErr = -13
};

// Normalisation of the transforms: only "none in either direction" is offered.
constexpr int IPP_FFT_NODIV_BY_ANY = 8;

enum IppHintAlgorithm { ippAlgHintNone, ippAlgHintFast, ippAlgHintAccurate };

// The set-up of one transform size, built by ippiFFTInit_R_32f in memory of
// the size ippiFFTGetSize_R_32f gives. It owns nothing: the block may simply
// be freed.
struct IppiFFTSpec_R_32f;

// A block aligned for vector loads (64 bytes); null on failure or len <= 0.
void* ippMalloc(int len);
// Releases a block from ippMalloc; null is ignored.
void ippFree(void* ptr);

// Sizes in bytes of the transform setup, of the initialisation buffer (0: none
// needed) and of the work buffer each transform needs. flag must be
// IPP_FFT_NODIV_BY_ANY.
IppStatus ippiFFTGetSize_R_32f(int orderX, int orderY, int flag, IppHintAlgorithm hint, int* pSizeSpec,
                               int* pSizeInit, int* pSizeBuf);

// Builds the transform setup in pSpec (pMemInit may be null when its size is
// 0). Plans the transform once per size for the whole process, so the first
// set-up of a size takes a while.
IppStatus ippiFFTInit_R_32f(int orderX, int orderY, int flag, IppHintAlgorithm hint, IppiFFTSpec_R_32f* pSpec,
                            Ipp8u* pMemInit);

// Packs a half spectrum (roiSize.height rows of roiSize.width / 2 + 1 complex
// values, srcStep bytes apart) of a roiSize real image into the packed format
// (rows dstStep bytes apart).
IppStatus ippiCplxExtendToPack_32fc32f_C1R(const Ipp32fc* pSrc, int srcStep, IppiSize roiSize, Ipp32f* pDst,
                                          int dstStep);

// The unnormalised inverse transform of a packed spectrum into a real image:
// dst(x, y) = sum over all u, v of X(u, v) e^(2 pi i (ux / width + vy / height)),
// the missing half of X taken as the conjugate mirror of the packed one.
// pBuffer holds the work-buffer size ippiFFTGetSize_R_32f gave. The source
// is not changed.
IppStatus ippiFFTInv_PackToR_32f_C1R(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                     const IppiFFTSpec_R_32f* pSpec, Ipp8u* pBuffer);
