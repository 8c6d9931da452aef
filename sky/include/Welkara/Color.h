#pragma once
// A colour of four floats.

namespace Welkara {

class Color {
public:
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    Color() = default;
    Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Each channel, alpha included, limited to [0, 1].
    void Clamp();

    // Shifts r, g, b up so that none is negative, divides them by the largest
    // when it exceeds 1, then sets any channel still negative (alpha included) to 0.
    void Normalize();

    // When the largest of r, g, b exceeds the ceiling, scales r, g, b down so
    // that it equals the ceiling; alpha untouched.
    void ScaleToMax(float ceiling);

    Color operator*(float s) const { return Color(r * s, g * s, b * s, a * s); }
    Color operator*(const Color& c) const { return Color(r * c.r, g * c.g, b * c.b, a * c.a); }
    Color operator+(const Color& c) const { return Color(r + c.r, g + c.g, b + c.b, a + c.a); }

    bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const Color& c) const { return !(*this == c); }
};

} // namespace Welkara
