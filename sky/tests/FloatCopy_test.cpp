// Narrowing matrices and vectors into shader-constant floats.
#include "core/FloatCopy.h"

#include <Welkara/Matrix4.h>
#include <Welkara/Vector4.h>

#include <gtest/gtest.h>

namespace {

TEST(FloatCopy, MatrixIsTransposedIntoColumnMajorFloats)
{
    const Welkara::Matrix4 m(0, 1, 2, 3,
                             4, 5, 6, 7,
                             8, 9, 10, 11,
                             12, 13, 14, 15.5);
    float out[16];
    Welkara::CopyMatrix4ToFloatTransposed(out, m);
    // Each group of four is one column of m: out[1] is 4, the first element of row 1. All the
    // values, 15.5 included, fit a float exactly, so exact comparison works.
    const float expected[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15.5f};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(FloatCopy, VectorsAreCopiedInOrder)
{
    float out[4];
    Welkara::CopyVector4ToFloat(out, Welkara::Vector4(1.0, -2.5, 1e-3, 0.1));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.5f);
    EXPECT_EQ(out[2], 1e-3f);
    EXPECT_EQ(out[3], 0.1f);

    // The filler 9 occurs nowhere in out, so an element that CopyFloat4 skipped would fail the
    // comparison.
    float copy[4] = {9, 9, 9, 9};
    Welkara::CopyFloat4(copy, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy[i], out[i]);
}

} // namespace
