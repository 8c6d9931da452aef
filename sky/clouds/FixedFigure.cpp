#include "FixedFigure.h"

#include <charconv>

namespace Welkara {

std::string FixedFigure(double value, int decimals)
{
    // Room for the largest double in fixed notation with its decimals.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

} // namespace Welkara
