#pragma once
// What both libraries take of a host's view: a viewport they can draw into
// and matrices of finite numbers. A width or height below 1 leaves
// GL_INVALID_VALUE in the host's context, a larger side than a renderer
// makes targets of fails the targets sized after it, and a NaN matrix puts
// NaN into every vertex: both libraries refuse them with a message and keep
// the last values they took.
#include <cmath>
#include <string>

namespace HalvaneCommon {
namespace ViewChecks {

// Direct3D 11's largest render target side, and llvmpipe's largest viewport
// (GL_MAX_VIEWPORT_DIMS) and texture: the targets the libraries size after
// the viewport fit on every renderer they draw with.
constexpr int kLargestViewport = 16384;

enum Cause : unsigned {
    kNone = 0,
    kViewportTooSmall = 1,
    kViewportTooLarge = 2,
    kViewNotFinite = 4,
    kProjectionNotFinite = 8,
};

inline Cause ViewportCause(int width, int height)
{
    if (width < 1 || height < 1) return kViewportTooSmall;
    if (width > kLargestViewport || height > kLargestViewport) return kViewportTooLarge;
    return kNone;
}

// "<operation> ignored: the viewport must be from 1 to 16384 pixels wide and
// high (got <width> x <height>); the last one taken is kept."
inline std::string ViewportRefusal(const char* operation, int width, int height)
{
    return std::string(operation) + " ignored: the viewport must be from 1 to " + std::to_string(kLargestViewport) +
           " pixels wide and high (got " + std::to_string(width) + " x " + std::to_string(height) +
           "); the last one taken is kept.";
}

// The first of the sixteen elements that is not a finite number; -1 when
// all are.
inline int FirstNonFinite(const double* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return i;
    return -1;
}

// "<operation> ignored: the matrix must hold finite numbers (got <value> in
// element <i>); the last one taken is kept."
inline std::string MatrixRefusal(const char* operation, const double* m)
{
    const int element = FirstNonFinite(m);
    const double value = element >= 0 ? m[element] : 0.0;
    const char* text = std::isnan(value) ? "nan" : value > 0.0 ? "inf" : "-inf";
    return std::string(operation) + " ignored: the matrix must hold finite numbers (got " + text + " in element " +
           std::to_string(element) + "); the last one taken is kept.";
}

// Each cause is said the first time it is met, and again only once its
// setter has taken a value in between: a host that hands the same bad value
// every frame is told once, not every frame.
class Refusals {
public:
    // True when the cause is to be said now.
    bool Tell(Cause cause)
    {
        const bool first = (told_ & cause) == 0;
        told_ |= cause;
        return first;
    }
    // A setter took a value: its causes are said again when next met.
    void Taken(unsigned causes) { told_ &= ~causes; }

private:
    unsigned told_ = 0;
};

} // namespace ViewChecks
} // namespace HalvaneCommon
