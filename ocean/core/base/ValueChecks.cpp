#include "ValueChecks.h"

#include <Marova/Vector3.h>

#include "LogMessage.h"

#include <cmath>
#include <cstdio>

namespace Marova {

namespace {

bool Refuse(const char* operation, const char* what, const char* rule, const char* value)
{
    char message[256];
    std::snprintf(message, sizeof(message), "%s ignored: %s must be %s (got %s).", operation, what, rule, value);
    LogMessage(message);
    return false;
}

bool Refuse(const char* operation, const char* what, const char* rule, double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return Refuse(operation, what, rule, text);
}

} // namespace

bool CheckFinite(const char* operation, const char* what, double value)
{
    return std::isfinite(value) || Refuse(operation, what, "a finite number", value);
}

bool CheckFinite(const char* operation, const char* what, const Vector3& value)
{
    if (std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z)) return true;
    char text[96];
    std::snprintf(text, sizeof(text), "%g, %g, %g", value.x, value.y, value.z);
    return Refuse(operation, what, "finite numbers", text);
}

bool CheckNonNegative(const char* operation, const char* what, double value)
{
    return (std::isfinite(value) && value >= 0.0) || Refuse(operation, what, "a finite number of 0 or more", value);
}

bool CheckWithin(const char* operation, const char* what, double value, double largest, const char* unit)
{
    if (value >= 0.0 && value <= largest) return true;
    char rule[64], text[64];
    std::snprintf(rule, sizeof(rule), "from 0 to %g %s", largest, unit);
    std::snprintf(text, sizeof(text), "%g %s", value, unit);
    return Refuse(operation, what, rule, text);
}

double FiniteTimeOr(const char* operation, double time, double lastTime)
{
    if (std::isfinite(time)) return time;
    char message[160];
    std::snprintf(message, sizeof(message),
                  "%s ignored the time: it must be a finite number (got %g); the sea stays as it was.", operation, time);
    LogMessage(message);
    return lastTime;
}

} // namespace Marova
