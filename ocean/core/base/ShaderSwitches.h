#pragma once
// The configuration read into the defines of every renderer's grid programs:
// the switches (ShaderSwitchList.inc) and the values, each read anew at every
// call. Each renderer writes them in its own syntax: "#define" lines in
// OpenGL, a macro table in Direct3D.
namespace Marova {

// What a switch's define asks of the pixel shaders.
enum class ShaderSwitchNeed {
    kAny,      // nothing
    kFull,     // the full model (Direct3D 9: pixel shader 3.0); left out without it
    kFallback, // nothing; and defined without the full model whatever the key, as the cheaper path
};

// Whether the configuration turns the key on; fallback when it lacks the key.
bool IsSwitchedOn(const char* key, bool fallback = false);

// Whether a switch's define is set: its key is on and the pixel shaders meet
// its need.
bool IsSwitchedOn(const char* key, ShaderSwitchNeed need, bool fullPixelShaders);

// A define whose value the configuration gives, printed with the format.
struct ShaderValue {
    const char* define;
    const char* format;  // of a double, for printf
    double value;
};

// DISPLACEMENT_DETAIL_FACTOR: "detail-displacement-intensity", 0.5 by
// default, read as a float.
ShaderValue ConfiguredDetailFactor();
// DEFAULT_DEPTH: "shader-default-depth", 1000 by default.
ShaderValue ConfiguredDefaultDepth();

} // namespace Marova
