#include "ShaderMacrosDirectX9.h"

#include <Marova/Configuration.h>

#include <cstdio>

namespace Marova {

namespace {

bool Switch(const char* key)
{
    bool value = false;
    Configuration::GetBool(key, &value);
    return value;
}

int Count(const char* key, int fallback)
{
    int value = fallback;
    Configuration::GetInt(key, &value);
    return value;
}

MarovaString Printed(const char* format, double value)
{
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
    if (Switch("enable-specular-sparkle") && pixelShader30) add("SPARKLE");
    if (Switch("high-altitude-effects") && pixelShader30) add("HIGHALT");
    if (hdr) add("HDR");
    if (breakingWaves && pixelShader30) add("BREAKING_WAVES");
    double defaultDepth = 1000.0;
    Configuration::GetDouble("shader-default-depth", &defaultDepth);
    add("DEFAULT_DEPTH", Printed("%.2f", defaultDepth));
    // The wake manager looks its arrays up with these same keys and a
    // default of 25; an array declared smaller fails its initialisation.
    const int kelvinWakes = Count("max-wake-waves-dx9", 25);
    const int circularWaves = Count("max-circular-waves-dx9", 25);
    const int propWashes = Count("max-prop-wash-dx9", 25);
    add("MAX_KELVIN_WAKES", Printed(kelvinWakes));
    add("MAX_CIRCULAR_WAVES", Printed(circularWaves));
    add("MAX_PROP_WASHES", Printed(propWashes));
    add("NUM_OCTAVES", Printed(Count("num-detail-octaves", 3)));
    if (Switch("wake-propeller-backwash") && pixelShader30 && propWashes > 0) add("PROPELLER_WASH");
    if (Switch("wake-kelvin-wakes") && kelvinWakes > 0) add("KELVIN_WAKES");
    if (Switch("detail-displacement")) add("DISPLACEMENT_DETAIL");
    if (Switch("per-fragment-prop-wash") && pixelShader30) add("PER_FRAGMENT_PROP_WASH");
    float detailFactor = 0.5f;
    Configuration::GetFloat("detail-displacement-intensity", &detailFactor);
    add("DISPLACEMENT_DETAIL_FACTOR", Printed("%f", detailFactor));
    if (Switch("fresnel-approximation") || !pixelShader30) add("FAST_FRESNEL");
    return macros;
}

} // namespace Marova
