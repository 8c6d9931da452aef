/*
 * Turns a GridShaderSettings and the configuration into one string of preprocessor lines. The
 * switches are read first with their defaults, the Kelvin wakes are then narrowed by the vendor
 * and the texture units, and the lines are appended in a fixed order. On/off choices show as a
 * define that is present or absent, while limits and factors are written on every call with their
 * values.
 */
#include "GridShaderDefines.h"

#include "opengl/base/GLCapabilities.h"

#include <Marova/Configuration.h>

#include <cstdio>
#include <cstring>

namespace Marova {

namespace {

// The default travels in value, whose address GetBool gets; what stands there afterwards is the
// answer.
bool ReadBool(const char* key, bool value)
{
    Configuration::GetBool(key, &value);
    return value;
}

int ReadInt(const char* key, int value)
{
    Configuration::GetInt(key, &value);
    return value;
}

// A line must fit in 127 characters with its newline: snprintf cuts off the rest, and without the
// newline the next directive would run on in the same line.
template <typename... Args>
void AppendFormatted(MarovaString& out, const char* format, Args... args)
{
    char line[128];
    std::snprintf(line, sizeof(line), format, args...);
    out += line;
}

bool IsAMD(const char* vendor)
{
    return vendor && (std::strstr(vendor, "ATI") || std::strstr(vendor, "Advanced Micro Devices, Inc."));
}

} // namespace

MarovaString BuildGridShaderDefines(const GridShaderSettings& settings)
{
    const bool propellerBackwash = ReadBool("wake-propeller-backwash", false);
    const bool breakingWavesMap = ReadBool("enable-breaking-waves-map", false);
    bool kelvinWakes = ReadBool("wake-kelvin-wakes", true);
    const bool kelvinWakesOffOnAMD = ReadBool("disable-kelvin-wakes-AMD", false);
    const bool leewardDampening = ReadBool("leeward-dampening", false);
    const bool detailDisplacement = ReadBool("detail-displacement", false);
    const bool perFragmentPropWash = ReadBool("per-fragment-prop-wash", false);
    float detailIntensity = 0.5f;
    Configuration::GetFloat("detail-displacement-intensity", &detailIntensity);
    const bool fastFresnel = ReadBool("fresnel-approximation", false);
    const bool highAltitude = ReadBool("high-altitude-effects", false);
    const bool sparkle = ReadBool("enable-specular-sparkle", false);
    const bool doublePrecision = ReadBool("ellipsoid-double-precision", false);
    const bool smoothHorizon = ReadBool("ellipsoid-smooth-horizon", false);

    // This check and the next can only turn the wakes off, so neither brings back wakes the
    // configuration disabled.
    if (kelvinWakesOffOnAMD && IsAMD(settings.vendor)) kelvinWakes = false;
    // Kelvin wakes sample a ninth texture unit.
    if (settings.capabilities && settings.capabilities->maxTextureImageUnits < 9) kelvinWakes = false;

    MarovaString out;
    // GLSL wants #extension lines ahead of any code; those further down still qualify, since only
    // directives come before them in this string.
    if (settings.rendererType == OPENGL_LEGACY) out += "#extension GL_ARB_shader_texture_lod: enable\n";
    if (doublePrecision) out += " #extension GL_ARB_gpu_shader_fp64: enable\n#define DOUBLE_PRECISION\n";
    if (smoothHorizon) out += "#define SMOOTH_HORIZON\n";
    if (highAltitude) out += "#define HIGHALT\n";
    if (detailDisplacement) out += "#define DISPLACEMENT_DETAIL\n";
    if (perFragmentPropWash) out += "#define PER_FRAGMENT_PROP_WASH\n";
    if (fastFresnel) out += "#define FAST_FRESNEL\n";
    if (sparkle) out += "#define SPARKLE\n";
    AppendFormatted(out, "#define DISPLACEMENT_DETAIL_FACTOR %f\n", static_cast<double>(detailIntensity));
    if (breakingWavesMap) out += "#define BREAKING_WAVES_MAP\n";
    if (settings.breakingWaves) out += "#define BREAKING_WAVES\n";
    if (!settings.wakes) out += "#define NO_WAKES\n";
    if (!settings.depthMap) out += "#define NO_DEPTH_MAP\n";
    if (settings.depthOnly) out += "#define DEPTH_ONLY\n";
    if (settings.writesSurface && settings.rendererType != OPENGL_LEGACY)
        out += "#extension GL_ARB_explicit_attrib_location : require\n";
    if (settings.writesSurface) out += "#define MARV_WRITE_SURFACE\n";
    if (settings.shadesSurface) out += "#define MARV_SHADE_SURFACE\n";
    if (settings.hdr) out += "#define HDR\n";
    if (leewardDampening) out += "#define LEEWARD_DAMPENING\n";

    const int maxKelvinWakes = ReadInt("max-wake-waves-opengl", 25);
    AppendFormatted(out, "#define MAX_KELVIN_WAKES %d\n", maxKelvinWakes);
    // The limit is defined even when it is 0, but KELVIN_WAKES then stays out; otherwise the
    // configuration, the hardware checks and the caller's flag must all agree. settings.wakes is
    // not consulted: false adds NO_WAKES and takes nothing away here.
    if (maxKelvinWakes > 0 && kelvinWakes && settings.kelvinWakes) out += "#define KELVIN_WAKES\n";

    double defaultDepth = 1000.0;
    Configuration::GetDouble("shader-default-depth", &defaultDepth);
    // Two decimals turn the default 1000.0 into 1000.00, which GLSL reads as a float and not an
    // int.
    AppendFormatted(out, "#define DEFAULT_DEPTH %.2f\n", defaultDepth);
    AppendFormatted(out, "#define MAX_CIRCULAR_WAVES %d\n", ReadInt("max-circular-waves-opengl", 25));

    const int maxPropWashes = ReadInt("max-prop-wash-opengl", 25);
    AppendFormatted(out, "#define MAX_PROP_WASHES %d\n", maxPropWashes);
    if (maxPropWashes > 0 && propellerBackwash && settings.propWashes) out += "#define PROPELLER_WASH\n";

    AppendFormatted(out, "#define MAX_LEEWARD_DAMPENERS %d\n", ReadInt("max-leeward-dampeners-opengl", 5));
    AppendFormatted(out, "#define NUM_OCTAVES %d\n", settings.detailOctaves);
    return out;
}

} // namespace Marova
