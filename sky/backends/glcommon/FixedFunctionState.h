#pragma once
// The fixed-function values the library sets (matrices, fog, colour, lighting
// and texture switches). A compatibility context keeps them in OpenGL too; a
// core context has no such state, so the back-end applies them at draw time.

namespace WelkaraGL {

struct FixedFunctionState {
    // Row-major, as the library hands them over.
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double texture[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool fogEnabled = false;
    double fogDensity = 0.0;
    double fogStart = 0.0;
    double fogEnd = 1.0;
    float fogColor[4] = {0, 0, 0, 0};
    bool lighting = false;
    bool texture2D = false;
    bool texture3D = false;
    float color[4] = {1, 1, 1, 1};
};

// Column-major copy of a row-major matrix (OpenGL's order).
void TransposeInto(const double* rowMajor, double* columnMajor);
void TransposeInto(const double* rowMajor, float* columnMajor);

} // namespace WelkaraGL
