#pragma once
// The graphics interface an environment works with. The values are part of
// the library's interface. The sky numbers its renderer types its own way:
// its 5 is OpenGL 3.2 core, where the ocean's DIRECTX9 is 5; an OpenGL host
// passes OPENGL_LEGACY (0) here and 0 to Welkara::Atmosphere::Initialize.

namespace Marova {

enum RendererType {
    OPENGL_LEGACY = 0,   // compatibility profile
    OPENGL_CORE_A = 1,   // core profile (the three core types behave alike)
    OPENGL_CORE_B = 2,
    OPENGL_CORE_C = 3,
    OPENGL_BINDLESS = 4, // OpenGL 4.5 with bindless features
    DIRECTX9 = 5,
    DIRECTX9_EX = 6,
    DIRECTX11 = 7,
    NO_RENDERER = 8      // simulation and queries without drawing
};

constexpr int kRendererTypeCount = 9;

// Guards tables indexed by renderer type against values cast from outside the enumeration.
inline bool IsKnownRendererType(RendererType type)
{
    return static_cast<int>(type) >= 0 && static_cast<int>(type) < kRendererTypeCount;
}
inline bool IsOpenGLRenderer(RendererType type) { return type >= OPENGL_LEGACY && type <= OPENGL_BINDLESS; }
inline bool IsDirect3DRenderer(RendererType type) { return type >= DIRECTX9 && type <= DIRECTX11; }

} // namespace Marova
