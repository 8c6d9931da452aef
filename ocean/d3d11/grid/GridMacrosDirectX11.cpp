/*
 * Fills the macro table from the shared switch list, two configured values, the wake limits and
 * the state passed in. The table has to be filled before the effect is compiled, since macros take
 * effect only at compilation.
 */
#include "GridMacrosDirectX11.h"

#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/WakeLimitsDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

#include "base/ShaderSwitches.h"

namespace Marova {

void AddGridMacros(ShaderMacroTableDX11& table, const Environment* environment, bool breakingWaves)
{
// Each list entry becomes one test, and its Define token is turned into the macro's name as a
// string.
#define MAROVA_SHADER_SWITCH(Define, Key, Need) \
    if (IsSwitchedOn(Key, ShaderSwitchNeed::Need, true)) table.Add(#Define);
#include "base/ShaderSwitchList.inc"
    for (const ShaderValue& value : {ConfiguredDetailFactor(), ConfiguredDefaultDepth()})
        table.AddFloat(value.define, value.value, value.format);

    // The wake arrays are as long as the wake manager's limits, so that its
    // lookups find every element.
    const WakeLimitsDX11 limits = ReadWakeLimitsDX11();
    table.AddInt("MAX_KELVIN_WAKES", limits.kelvinWakes);
    table.AddInt("MAX_CIRCULAR_WAVES", limits.circularWaves);
    table.AddInt("MAX_PROP_WASHES", limits.propWashes);
    int octaves = 3;
    Configuration::GetInt("num-detail-octaves", &octaves);
    table.AddInt("NUM_OCTAVES", octaves);
    // A limit of 0 overrides the switch, so the feature is not compiled in with an empty array.
    if (IsSwitchedOn("wake-propeller-backwash") && limits.propWashes > 0) table.Add("PROPELLER_WASH");
    if (IsSwitchedOn("wake-kelvin-wakes") && limits.kelvinWakes > 0) table.Add("KELVIN_WAKES");
    if (environment && environment->IsHDR()) table.Add("HDR");
    if (breakingWaves) table.Add("BREAKING_WAVES");
}

} // namespace Marova
