#pragma once
// How every sky shader wrapper loads its programs.

namespace Welkara {

class Renderer;

// The program of a resource-relative ".cg" file with an empty list of
// defines; null when it fails to load or shaders are disabled.
void* LoadShaderProgram(Renderer* renderer, const char* file);

} // namespace Welkara
