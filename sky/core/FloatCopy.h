#pragma once
// Double-precision values narrowed into the float arrays that shader
// constants and GPU parameter records take. Destination first, as in memcpy.

namespace Welkara {

class Matrix4;
class Vector4;

// out[c * 4 + r] = m.elem[r][c]: the column-major layout of the row-major matrix.
void CopyMatrix4ToFloatTransposed(float out[16], const Matrix4& m);
void CopyVector4ToFloat(float out[4], const Vector4& v);
void CopyFloat4(float out[4], const float in[4]);

} // namespace Welkara
