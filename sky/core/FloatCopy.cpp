/*
 * Narrows doubles to floats one element at a time, with the loss of precision that brings; the
 * matrix copy also swaps rows and columns, so m.elem[0][3] lands in out[12].
 */
#include "FloatCopy.h"

#include <Welkara/Matrix4.h>
#include <Welkara/Vector4.h>

#include <cstring>

namespace Welkara {

void CopyMatrix4ToFloatTransposed(float out[16], const Matrix4& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = static_cast<float>(m.elem[r][c]);
}

void CopyVector4ToFloat(float out[4], const Vector4& v)
{
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
    out[3] = static_cast<float>(v.w);
}

void CopyFloat4(float out[4], const float in[4])
{
    // The two arrays must not overlap, as memcpy requires.
    std::memcpy(out, in, 4 * sizeof(float));
}

} // namespace Welkara
