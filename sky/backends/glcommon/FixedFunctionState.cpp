/*
 * Turns row-major 4 x 4 matrices into column-major ones: the element at row 0, column 3 moves from
 * index 3 to 12.
 */
#include "FixedFunctionState.h"

namespace WelkaraGL {

void TransposeInto(const double* rowMajor, double* columnMajor)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columnMajor[c * 4 + r] = rowMajor[r * 4 + c];
}

void TransposeInto(const double* rowMajor, float* columnMajor)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columnMajor[c * 4 + r] = static_cast<float>(rowMajor[r * 4 + c]);
}

} // namespace WelkaraGL
