#pragma once
// File names of the ocean's shader sources and of its plug-in modules.
// Shader names start with the "shader-filename-prefix" setting (empty when
// unset) and end in ".glsl" for the OpenGL renderer types, ".fx" otherwise.
#include <Marova/CoordinateSystem.h>
#include <Marova/MarovaAllocator.h>
#include <Marova/RendererType.h>

namespace Marova {

class Environment;

// Appended to a plug-in module's base name: "-MT-DLL".
const char* GetDLLSuffix();

// The projected-grid shader. OpenGL: "projgrid-" or "ocean-frag-", then
// "ellipsoid-" or "flat-", "fft", and "-patch" for the host-patch vertex
// shader only. Direct3D: "ellipsoid-" or "flat-", "fft", "-patch" when patch.
MarovaString GetOceanShaderFileName(RendererType renderer, CoordinateSystem coordinates,
                                    bool fragment, bool patch);

// "particle", "decal" and "godrays", with "-frag" for the fragment shader.
MarovaString GetParticleShaderFileName(RendererType renderer, bool fragment);
MarovaString GetDecalShaderFileName(RendererType renderer, bool fragment);
MarovaString GetGodRaysShaderFileName(RendererType renderer, bool fragment);

// The same names for an environment's renderer type and world shape; empty
// for a null environment.
MarovaString GetOceanShaderFileName(const Environment* environment, bool fragment, bool patch);
MarovaString GetParticleShaderFileName(const Environment* environment, bool fragment);
MarovaString GetDecalShaderFileName(const Environment* environment, bool fragment);
MarovaString GetGodRaysShaderFileName(const Environment* environment, bool fragment);

// "user-shader-functions-filename", else "user-functions.glsl".
const char* GetUserShaderFileName();
// The vertex hooks shipped with the library, which change nothing.
constexpr const char* kDefaultUserVertexShaderFileName = "user-vert-functions.glsl";
// "user-vert-shader-functions-filename", else kDefaultUserVertexShaderFileName.
const char* GetUserVertexShaderFileName();

} // namespace Marova
