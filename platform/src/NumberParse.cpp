#include <HalvanePlatform/NumberParse.h>

#include <climits>
#include <cstdlib>
#include <locale.h>

namespace Platform {

namespace {

// Made once and never freed: strtod_l only reads it.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

double ParseDouble(const char* text) noexcept
{
    if (!text)
        return 0.0;
    const locale_t c = CLocale();
    // Only when the run time could not make a locale object at all.
    if (!c)
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, c);
}

int ParseInt(const char* text) noexcept
{
    if (!text)
        return 0;
    while (IsCSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Accumulated as a magnitude and clamped, as the Windows run time's atoi
    // does on overflow, instead of overflowing.
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace Platform
