#pragma once
// The renderers compiled into the library. The registries' tables start with
// these entries, so a host draws without registering anything (and the
// references keep the renderers' objects in a static link); a host may still
// replace or remove any entry. Each graphics interface's folder defines its
// own entries.
//
// The Direct3D renderers are libraries of their own (marova_d3d11,
// marova_d3d9), so that an OpenGL host neither links nor ships the Direct3D
// layers: their entries are weak, null in a program that does not link them,
// and their renderer types then have no factory.
#include "OceanRendererFactory.h"

namespace Marova {

class Environment;
class EnvironmentRendererHelper;

// The OpenGL renderer (opengl/), for the five OpenGL renderer types: its
// ocean parts and its environment helper.
extern const OceanRendererFactory kOpenGLOceanFactory;
EnvironmentRendererHelper* CreateEnvironmentGL(Environment& environment);

// The Direct3D 11 renderer (d3d11/): its ocean parts and its environment helper.
[[gnu::weak]] extern const OceanRendererFactory kDirectX11OceanFactory;
[[gnu::weak]] EnvironmentRendererHelper* CreateEnvironmentDX11(Environment& environment);

// The Direct3D 9 renderer (d3d9/), for DIRECTX9 and DIRECTX9_EX.
[[gnu::weak]] extern const OceanRendererFactory kDirectX9OceanFactory;
[[gnu::weak]] EnvironmentRendererHelper* CreateEnvironmentDirectX9(Environment& environment);

} // namespace Marova
