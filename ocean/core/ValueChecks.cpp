/*
 * Tests numbers and vectors before use and logs a message for each one refused. A passing value
 * short-circuits past Refuse, whose result is false; numbers are first turned into text, so both
 * kinds share one message format.
 */
#include "ValueChecks.h"

#include <Marova/Vector3.h>

#include "LogMessage.h"

#include <cmath>
#include <cstdio>

namespace Marova {

namespace {

// snprintf cuts a message longer than 255 characters and still terminates it.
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
    // The finite test is needed for +infinity, which passes the comparison; negative zero is
    // accepted.
    return (std::isfinite(value) && value >= 0.0) || Refuse(operation, what, "a finite number of 0 or more", value);
}

} // namespace Marova
