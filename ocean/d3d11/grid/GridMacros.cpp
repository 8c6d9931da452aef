/*
 * Translates configuration settings, wake limits, the environment's HDR state and the
 * breaking-waves flag into shader macros. Switches add a macro only when on, while numeric values
 * are added on every call, with a default set before each configuration read.
 */
#include "GridMacros.h"

#include "d3d11/base/EffectBuilderDirectX11.h"
#include "d3d11/base/WakeLimitsDirectX11.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

namespace Marova {

namespace {

bool Switch(const char* key)
{
    // Starts as false, so a key for which GetBool stores nothing counts as off.
    bool on = false;
    Configuration::GetBool(key, &on);
    return on;
}

} // namespace

void AddGridMacros(ShaderMacroTableDX11& table, const Environment* environment, bool breakingWaves)
{
    if (Switch("detail-displacement")) table.Add("DISPLACEMENT_DETAIL");
    if (Switch("per-fragment-prop-wash")) table.Add("PER_FRAGMENT_PROP_WASH");
    float detailIntensity = 0.5f;
    Configuration::GetFloat("detail-displacement-intensity", &detailIntensity);
    table.AddFloat("DISPLACEMENT_DETAIL_FACTOR", detailIntensity, "%f");
    if (Switch("fresnel-approximation")) table.Add("FAST_FRESNEL");
    if (Switch("high-altitude-effects")) table.Add("HIGHALT");
    if (Switch("enable-specular-sparkle")) table.Add("SPARKLE");
    double defaultDepth = 1000.0;
    Configuration::GetDouble("shader-default-depth", &defaultDepth);
    table.AddFloat("DEFAULT_DEPTH", defaultDepth, "%.2f");

    // The wake arrays are as long as the wake manager's limits, so that its
    // lookups find every element.
    const WakeLimitsDX11 limits = ReadWakeLimitsDX11();
    // These sizes go in even when the matching wake switch is off.
    table.AddInt("MAX_KELVIN_WAKES", limits.kelvinWakes);
    table.AddInt("MAX_CIRCULAR_WAVES", limits.circularWaves);
    table.AddInt("MAX_PROP_WASHES", limits.propWashes);
    int octaves = 3;
    Configuration::GetInt("num-detail-octaves", &octaves);
    table.AddInt("NUM_OCTAVES", octaves);
    // The switch alone is not enough: with a limit of 0 the macro stays out, so the wash is never
    // enabled for an array of no elements. Kelvin wakes follow the same rule.
    if (Switch("wake-propeller-backwash") && limits.propWashes > 0) table.Add("PROPELLER_WASH");
    if (Switch("wake-kelvin-wakes") && limits.kelvinWakes > 0) table.Add("KELVIN_WAKES");
    if (environment && environment->IsHDR()) table.Add("HDR");
    if (breakingWaves) table.Add("BREAKING_WAVES");
}

} // namespace Marova
