#include "ShaderSwitches.h"

#include <Marova/Configuration.h>

namespace Marova {

bool IsSwitchedOn(const char* key, bool fallback)
{
    bool on = fallback;
    Configuration::GetBool(key, &on);
    return on;
}

bool IsSwitchedOn(const char* key, ShaderSwitchNeed need, bool fullPixelShaders)
{
    if (need == ShaderSwitchNeed::kFallback && !fullPixelShaders) return true;
    if (need == ShaderSwitchNeed::kFull && !fullPixelShaders) return false;
    return IsSwitchedOn(key);
}

ShaderValue ConfiguredDetailFactor()
{
    float intensity = 0.5f;
    Configuration::GetFloat("detail-displacement-intensity", &intensity);
    return {"DISPLACEMENT_DETAIL_FACTOR", "%f", intensity};
}

ShaderValue ConfiguredDefaultDepth()
{
    double depth = 1000.0;
    Configuration::GetDouble("shader-default-depth", &depth);
    return {"DEFAULT_DEPTH", "%.2f", depth};
}

} // namespace Marova
