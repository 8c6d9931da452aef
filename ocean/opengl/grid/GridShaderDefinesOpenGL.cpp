/*
 * Assembles the grid programs' preprocessor text from shared shader switches, keys read here and
 * the caller's GridShaderSettings. Plain on/off switches come from an included list that expands
 * inside the function body, and the detail factor and default depth arrive as ShaderValue records
 * that carry their own name and format. The remaining lines are limits, flags of the settings, and
 * wake features that need several conditions at once.
 */
#include "GridShaderDefinesOpenGL.h"

#include "opengl/base/GLCapabilities.h"

#include "base/ShaderSwitches.h"

#include <Marova/Configuration.h>

#include <cstdio>
#include <cstring>

namespace Marova {

namespace {

int ReadInt(const char* key, int value)
{
    Configuration::GetInt(key, &value);
    return value;
}

template <typename... Args>
void AppendFormatted(MarovaString& out, const char* format, Args... args)
{
    char line[128];
    std::snprintf(line, sizeof(line), format, args...);
    out += line;
}

// Formats in two passes: the first joins name and format into a line such as "#define X %.2f", the
// second fills in the number. value.format therefore needs exactly one conversion, of a type that
// fits value.value, and value.define no percent sign.
void AppendValue(MarovaString& out, const ShaderValue& value)
{
    const MarovaString line = MarovaString("#define ") + value.define + " " + value.format + "\n";
    AppendFormatted(out, line.c_str(), value.value);
}

// A null vendor counts as not AMD, so an unknown driver keeps its Kelvin wakes.
bool IsAMD(const char* vendor)
{
    return vendor && (std::strstr(vendor, "ATI") || std::strstr(vendor, "Advanced Micro Devices, Inc."));
}

} // namespace

MarovaString BuildGridShaderDefines(const GridShaderSettings& settings)
{
    bool kelvinWakes = IsSwitchedOn("wake-kelvin-wakes", true);
    if (IsSwitchedOn("disable-kelvin-wakes-AMD") && IsAMD(settings.vendor)) kelvinWakes = false;
    // Kelvin wakes sample a ninth texture unit.
    if (settings.capabilities && settings.capabilities->maxTextureImageUnits < 9) kelvinWakes = false;

    MarovaString out;
    if (settings.rendererType == OPENGL_LEGACY) out += "#extension GL_ARB_shader_texture_lod: enable\n";
    if (IsSwitchedOn("ellipsoid-double-precision"))
        out += " #extension GL_ARB_gpu_shader_fp64: enable\n#define DOUBLE_PRECISION\n";
    if (IsSwitchedOn("ellipsoid-smooth-horizon")) out += "#define SMOOTH_HORIZON\n";
// Each entry of the included list becomes an if statement at this point, so the list's order is
// the order of these lines. #Define puts the entry's name in the text as spelled, without macro
// expansion, and Need must name an enumerator of ShaderSwitchNeed.
#define MAROVA_SHADER_SWITCH(Define, Key, Need) \
    if (IsSwitchedOn(Key, ShaderSwitchNeed::Need, true)) out += "#define " #Define "\n";
#include "base/ShaderSwitchList.inc"
    AppendValue(out, ConfiguredDetailFactor());
    if (IsSwitchedOn("enable-breaking-waves-map")) out += "#define BREAKING_WAVES_MAP\n";
    if (settings.breakingWaves) out += "#define BREAKING_WAVES\n";
    if (!settings.wakes) out += "#define NO_WAKES\n";
    if (!settings.depthMap) out += "#define NO_DEPTH_MAP\n";
    if (settings.depthOnly) out += "#define DEPTH_ONLY\n";
    if (settings.writesSurface && settings.rendererType != OPENGL_LEGACY)
        out += "#extension GL_ARB_explicit_attrib_location : require\n";
    if (settings.writesSurface) out += "#define MARV_WRITE_SURFACE\n";
    if (settings.shadesSurface) out += "#define MARV_SHADE_SURFACE\n";
    if (settings.hdr) out += "#define HDR\n";
    if (IsSwitchedOn("leeward-dampening")) out += "#define LEEWARD_DAMPENING\n";

    const int maxKelvinWakes = ReadInt("max-wake-waves-opengl", 25);
    AppendFormatted(out, "#define MAX_KELVIN_WAKES %d\n", maxKelvinWakes);
    if (maxKelvinWakes > 0 && kelvinWakes && settings.kelvinWakes) out += "#define KELVIN_WAKES\n";

    AppendValue(out, ConfiguredDefaultDepth());
    AppendFormatted(out, "#define MAX_CIRCULAR_WAVES %d\n", ReadInt("max-circular-waves-opengl", 25));

    const int maxPropWashes = ReadInt("max-prop-wash-opengl", 25);
    AppendFormatted(out, "#define MAX_PROP_WASHES %d\n", maxPropWashes);
    // With a limit of 0 the text holds MAX_PROP_WASHES 0 and no PROPELLER_WASH, whatever the key
    // and the caller's flag say.
    if (maxPropWashes > 0 && IsSwitchedOn("wake-propeller-backwash") && settings.propWashes)
        out += "#define PROPELLER_WASH\n";

    AppendFormatted(out, "#define MAX_LEEWARD_DAMPENERS %d\n", ReadInt("max-leeward-dampeners-opengl", 5));
    AppendFormatted(out, "#define NUM_OCTAVES %d\n", settings.detailOctaves);
    return out;
}

} // namespace Marova
