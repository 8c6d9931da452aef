/*
 * Assembles shader file names from the configured prefix, a base name, the world's shape and an
 * extension chosen by renderer type. The overloads taking an environment only fetch its renderer
 * type and coordinate system and pass them to the ones that build the name. The user-function
 * names come whole from the configuration and get no prefix.
 */
#include "ShaderFileNames.h"

#include <Marova/Configuration.h>
#include <Marova/Environment.h>

namespace Marova {
namespace {

MarovaString Prefix()
{
    // The empty default stands when the setting is absent. It is read on every call, so a changed
    // prefix shows in the next name built.
    const char* prefix = "";
    Configuration::GetString("shader-filename-prefix", &prefix);
    return MarovaString(prefix);
}

const char* Extension(RendererType renderer)
{
    // Relies on the order of the enumeration: the OpenGL types must come before DIRECTX9.
    return renderer < DIRECTX9 ? ".glsl" : ".fx";
}

const char* Shape(CoordinateSystem coordinates)
{
    // Relies on order too: the round systems must come before FLAT_ZUP.
    return coordinates < FLAT_ZUP ? "ellipsoid-" : "flat-";
}

MarovaString SimpleShaderName(const char* base, RendererType renderer, bool fragment)
{
    return Prefix() + base + (fragment ? "-frag" : "") + Extension(renderer);
}

} // namespace

const char* GetDLLSuffix()
{
    return "-MT-DLL";
}

MarovaString GetOceanShaderFileName(RendererType renderer, CoordinateSystem coordinates,
                                    bool fragment, bool patch)
{
    // With no prefix, a flat world's patch gives "projgrid-flat-fft-patch.glsl" for the vertex
    // shader but "ocean-frag-flat-fft.glsl" for the fragment shader, which patches share with the
    // grid.
    if (renderer < DIRECTX9) {
        return Prefix() + (fragment ? "ocean-frag-" : "projgrid-") + Shape(coordinates) + "fft" +
               (patch && !fragment ? "-patch" : "") + ".glsl";
    }
    // The fragment flag plays no part here: both stages get the same name, such as
    // "ellipsoid-fft.fx".
    return Prefix() + Shape(coordinates) + "fft" + (patch ? "-patch" : "") + ".fx";
}

MarovaString GetParticleShaderFileName(RendererType renderer, bool fragment)
{
    return SimpleShaderName("particle", renderer, fragment);
}

MarovaString GetDecalShaderFileName(RendererType renderer, bool fragment)
{
    return SimpleShaderName("decal", renderer, fragment);
}

MarovaString GetGodRaysShaderFileName(RendererType renderer, bool fragment)
{
    return SimpleShaderName("godrays", renderer, fragment);
}

MarovaString GetOceanShaderFileName(const Environment* environment, bool fragment, bool patch)
{
    if (!environment) return MarovaString();
    return GetOceanShaderFileName(environment->GetRendererType(), environment->GetCoordinateSystem(),
                                  fragment, patch);
}

MarovaString GetParticleShaderFileName(const Environment* environment, bool fragment)
{
    return environment ? GetParticleShaderFileName(environment->GetRendererType(), fragment) : MarovaString();
}

MarovaString GetDecalShaderFileName(const Environment* environment, bool fragment)
{
    return environment ? GetDecalShaderFileName(environment->GetRendererType(), fragment) : MarovaString();
}

MarovaString GetGodRaysShaderFileName(const Environment* environment, bool fragment)
{
    return environment ? GetGodRaysShaderFileName(environment->GetRendererType(), fragment) : MarovaString();
}

const char* GetUserShaderFileName()
{
    const char* name = "user-functions.glsl";
    Configuration::GetString("user-shader-functions-filename", &name);
    return name;
}

const char* GetUserVertexShaderFileName()
{
    const char* name = kDefaultUserVertexShaderFileName;
    Configuration::GetString("user-vert-shader-functions-filename", &name);
    return name;
}

} // namespace Marova
