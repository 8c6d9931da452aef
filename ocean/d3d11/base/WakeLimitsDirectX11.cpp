/*
 * Passes each default limit to Configuration::GetInt under its own key, so that a configured value
 * can replace it.
 */
#include "WakeLimitsDirectX11.h"

#include <Marova/Configuration.h>

namespace Marova {

WakeLimitsDX11 ReadWakeLimitsDX11()
{
    WakeLimitsDX11 limits;
    Configuration::GetInt("max-circular-waves-dx11", &limits.circularWaves);
    Configuration::GetInt("max-wake-waves-dx11", &limits.kelvinWakes);
    Configuration::GetInt("max-prop-wash-dx11", &limits.propWashes);
    return limits;
}

} // namespace Marova
