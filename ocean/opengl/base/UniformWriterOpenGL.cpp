/*
 * Narrows parameter values to the types that GL uniforms take and writes each through OpenGLUtils
 * to the place its slot names. The methods share the struct's program, block and stream, so these
 * must be set before the first write. A slot indexes the table unchecked and must lie within it.
 */
#include "UniformWriterOpenGL.h"

namespace Marova {

void UniformWriterGL::Scalar(int slot, double value) const
{
    OpenGLUtils::SetUniform1f(program, slots[slot], static_cast<float>(value), block, programUniforms, stream);
}

void UniformWriterGL::Flag(int slot, bool value) const
{
    // GLSL bool uniforms accept integers, hence 0 or 1.
    OpenGLUtils::SetUniform1i(program, slots[slot], value ? 1 : 0, block, programUniforms, stream);
}

void UniformWriterGL::Point(int slot, const Vector3& value) const
{
    OpenGLUtils::SetUniform3f(program, slots[slot], static_cast<float>(value.x), static_cast<float>(value.y),
                              static_cast<float>(value.z), block, programUniforms, stream);
}

void UniformWriterGL::Position(int slot, const Vector3& value) const
{
    // A float near 10,000,000 moves in steps of 1, which doubles avoid. The shader's uniform must
    // have the matching type.
    if (doublePrecision)
        OpenGLUtils::SetUniform3d(program, slots[slot], value.x, value.y, value.z, block, programUniforms, stream);
    else
        Point(slot, value);
}

void UniformWriterGL::Pair(int slot, const ParameterPair& value) const
{
    OpenGLUtils::SetUniform2f(program, slots[slot], static_cast<float>(value.first), static_cast<float>(value.second),
                              block, programUniforms, stream);
}

void UniformWriterGL::Quad(int slot, const Vector4& value) const
{
    OpenGLUtils::SetUniform4f(program, slots[slot], static_cast<float>(value.x), static_cast<float>(value.y),
                              static_cast<float>(value.z), static_cast<float>(value.w), block, programUniforms,
                              stream);
}

void UniformWriterGL::Basis(int slot, const Matrix3& value) const
{
    float values[9];
    // Rows are laid end to end: elem[1][2] lands in values[5].
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            values[row * 3 + column] = static_cast<float>(value.elem[row][column]);
    OpenGLUtils::SetUniformMatrix3(program, slots[slot], values, block, programUniforms, stream);
}

void UniformWriterGL::Matrix(int slot, const Matrix4& value) const
{
    float values[16];
    // Here the element order is whatever ToFloatArray produces, unlike the explicit layout in
    // Basis.
    value.ToFloatArray(values);
    OpenGLUtils::SetUniformMatrix4(program, slots[slot], values, block, programUniforms, stream);
}

} // namespace Marova
