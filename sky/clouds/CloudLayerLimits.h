#pragma once
// What a deck's sizes, places, amounts, drift and opacity may be. The setters
// refuse any other value, and so does the record reader: a record cannot give
// a deck what a setter would not.
#include <Welkara/Extension/CloudDeck.h>
#include <Welkara/WindVolume.h>

#include <cmath>

namespace Welkara {
namespace DeckLimits {

// A length or width: 0 to CloudLayer::kMaxBaseSize (never NaN).
inline bool IsBaseSize(double size)
{
    return size >= 0.0 && size <= CloudLayer::kMaxBaseSize;
}

inline bool IsThickness(double thickness)
{
    return thickness >= 0.0 && thickness <= CloudLayer::kMaxThickness;
}

inline bool IsDensity(double density)
{
    return density >= 0.0 && density <= CloudLayer::kMaxDensity;
}

// The share of the clouds shown, 0 to 1.
inline bool IsFraction(double fraction)
{
    return fraction >= 0.0 && fraction <= 1.0;
}

// An altitude or a coordinate of the deck's centre: a NaN or an infinity
// would carry every cloud's position with it.
inline bool IsPlace(double coordinate)
{
    return std::isfinite(coordinate);
}

// The deck's own wind along a local axis, per second: no faster than any
// wind may blow.
inline bool IsDrift(double speed)
{
    return std::fabs(speed) <= WindVolume::kMaxWindSpeed;
}

// The opacity every cloud is drawn with, 0 to 1.
inline bool IsOpacity(double alpha)
{
    return alpha >= 0.0 && alpha <= 1.0;
}

} // namespace DeckLimits
} // namespace Welkara
