#pragma once
// Writes the values of a parameter list (grid/GridParameterList.inc,
// decals/DecalParameterList.inc) into one program: a member for each kind of
// value, by slot of the program's uniform table (a location, or the offset
// in its uniform block; -1 skips the value).
#include "OpenGLUtils.h"

#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include "base/ParameterPair.h"

#include <cstdint>

namespace Marova {

class Stream;

struct UniformWriterGL {
    GLuint program;
    const std::int32_t* slots;
    UniformBlockData block;
    bool programUniforms;
    Stream* stream;
    bool doublePrecision = false;  // the camera's position as doubles

    void Scalar(int slot, double value) const;
    void Flag(int slot, bool value) const;
    void Point(int slot, const Vector3& value) const;
    void Position(int slot, const Vector3& value) const;
    void Pair(int slot, const ParameterPair& value) const;
    void Quad(int slot, const Vector4& value) const;
    void Basis(int slot, const Matrix3& value) const;
    void Matrix(int slot, const Matrix4& value) const;
};

} // namespace Marova
