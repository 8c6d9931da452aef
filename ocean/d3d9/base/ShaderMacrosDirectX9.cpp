/*
 * Builds the macro list from three sources: the device's pixel shader level, the caller's flags
 * and the configuration. Features are defined or left out, while limits and factors carry a
 * printed value.
 */
#include "ShaderMacrosDirectX9.h"

#include <Marova/Configuration.h>

#include "base/ShaderSwitches.h"

#include <cstdio>

namespace Marova {

namespace {

int Count(const char* key, int fallback)
{
    // The fallback is put in first, so it stands unless the configuration supplies a number.
    int value = fallback;
    Configuration::GetInt(key, &value);
    return value;
}

MarovaString Printed(const char* format, double value)
{
    // Text beyond 31 characters is cut off by snprintf, not written past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return MarovaString(text);
}

MarovaString Printed(int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return MarovaString(text);
}

} // namespace

ShaderMacroList BuildDX9ShaderMacros(bool pixelShader30, bool hdr, bool breakingWaves)
{
    ShaderMacroList macros;
    auto add = [&](const char* name, MarovaString definition = MarovaString("1")) {
        macros.push_back({MarovaString(name), std::move(definition)});
    };
    add("DX9");
    if (pixelShader30) add("PS30");
    add("VS30");
    if (hdr) add("HDR");
    // A request for breaking waves is dropped without a message below pixel shader 3.0.
    if (breakingWaves && pixelShader30) add("BREAKING_WAVES");
    const ShaderValue defaultDepth = ConfiguredDefaultDepth();
    add(defaultDepth.define, Printed(defaultDepth.format, defaultDepth.value));
    // The wake manager looks its arrays up with these same keys and a
    // default of 25; an array declared smaller fails its initialisation.
    const int kelvinWakes = Count("max-wake-waves-dx9", 25);
    const int circularWaves = Count("max-circular-waves-dx9", 25);
    const int propWashes = Count("max-prop-wash-dx9", 25);
    add("MAX_KELVIN_WAKES", Printed(kelvinWakes));
    add("MAX_CIRCULAR_WAVES", Printed(circularWaves));
    add("MAX_PROP_WASHES", Printed(propWashes));
    add("NUM_OCTAVES", Printed(Count("num-detail-octaves", 3)));
    // A limit of 0 also turns the feature off: with max-prop-wash-dx9 at 0, MAX_PROP_WASHES is "0"
    // and PROPELLER_WASH stays undefined, so the shader need not declare an empty array.
    if (IsSwitchedOn("wake-propeller-backwash") && pixelShader30 && propWashes > 0) add("PROPELLER_WASH");
    if (IsSwitchedOn("wake-kelvin-wakes") && kelvinWakes > 0) add("KELVIN_WAKES");
// Each list entry becomes one test, and its first argument is turned into the macro's name as
// text.
#define MAROVA_SHADER_SWITCH(Define, Key, Need) \
    if (IsSwitchedOn(Key, ShaderSwitchNeed::Need, pixelShader30)) add(#Define);
#include "base/ShaderSwitchList.inc"
    const ShaderValue detailFactor = ConfiguredDetailFactor();
    add(detailFactor.define, Printed(detailFactor.format, detailFactor.value));
    return macros;
}

} // namespace Marova
