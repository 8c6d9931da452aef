#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// The library's only vertex format (48 bytes), shared with the renderer
// back-end modules: position, colour, texture coordinates and two per-vertex
// parameters (a billboard corner's angle and fade rate).
#include <Welkara/Color.h>

namespace Welkara {

class Vertex {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    float u = 0.0f, v = 0.0f;
    float angle = 0.0f;     // billboard corner angle, or another per-vertex parameter
    float fadeRate = 0.0f;  // billboard corners

    void SetColor(const Color& c)
    {
        r = c.r; g = c.g; b = c.b; a = c.a;
    }
    void SetColor(unsigned char r8, unsigned char g8, unsigned char b8, unsigned char a8)
    {
        r = r8 / 255.0f; g = g8 / 255.0f; b = b8 / 255.0f; a = a8 / 255.0f;
    }
    // Also clears the angle and fade rate, which only billboard corners use.
    void SetUV(float u_, float v_)
    {
        u = u_; v = v_; angle = 0.0f; fadeRate = 0.0f;
    }
    void SetU(float u_) { u = u_; }
    void SetV(float v_) { v = v_; }
    void SetAngle(float a_) { angle = a_; }
    void SetFadeRate(float f) { fadeRate = f; }
    float GetU() const { return u; }
    float GetV() const { return v; }
    float GetAngle() const { return angle; }
};

} // namespace Welkara
