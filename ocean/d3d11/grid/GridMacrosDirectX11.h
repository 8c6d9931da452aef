#pragma once
// The macros the grid and patch effects are compiled with, after the
// feature-level macro and "PS30": the configured shading options, the wake
// array sizes, HDR and breaking waves.
namespace Marova {

class Environment;
class ShaderMacroTableDX11;

void AddGridMacros(ShaderMacroTableDX11& table, const Environment* environment, bool breakingWaves);

} // namespace Marova
