/*
 * Pins down the numeric rules of the vector and matrix types: in-place normalization, the
 * row-vector convention, inversion and export to floats. Inputs are chosen so that results can be
 * worked out by hand, and many are exact in binary. The inversion tests fill the output matrix
 * with other values first where they need to prove that it was overwritten.
 */
#include <Marova/Matrix3.h>
#include <Marova/Matrix4.h>
#include <Marova/Vector3.h>
#include <Marova/Vector4.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Marova;

namespace {

void ExpectIdentity(const Matrix4& m, double tolerance = 0.0)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.elem[i][j], i == j ? 1.0 : 0.0, tolerance) << i << "," << j;
}

// Scales the identity so that the determinant is s^4.
Matrix4 UniformScale(double s)
{
    Matrix4 m;
    for (int i = 0; i < 4; ++i) m.elem[i][i] = s;
    return m;
}

} // namespace

TEST(Vector3Test, NormalizeReturnsLengthAndMakesUnit)
{
    Vector3 v(3, 0, 4);
    // The length is sqrt(9 + 0 + 16) = 5, and the vector itself becomes 3/5, 0, 4/5.
    EXPECT_DOUBLE_EQ(v.Normalize(), 5.0);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
}

TEST(Vector3Test, ZeroVectorStaysZeroAndReturnsZero)
{
    Vector3 v;
    // Dividing by a zero length would give NaN, so the components must stay as they are.
    EXPECT_EQ(v.Normalize(), 0.0);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, 0.0);
}

TEST(Vector4Test, NormalizePlaneScalesDistanceByNormalLength)
{
    Vector4 plane(0, 2, 0, 6);  // y = -3
    // All four components are divided by the normal's length, so 2y + 6 = 0 becomes y + 3 = 0, the
    // same plane.
    EXPECT_DOUBLE_EQ(plane.NormalizePlane(), 2.0);
    EXPECT_DOUBLE_EQ(plane.y, 1.0);
    EXPECT_DOUBLE_EQ(plane.w, 3.0);
}

TEST(Vector4Test, PlaneWithZeroNormalIsUnchanged)
{
    Vector4 plane(0, 0, 0, 7);
    EXPECT_EQ(plane.NormalizePlane(), 0.0);
    EXPECT_EQ(plane.w, 7.0);
    EXPECT_EQ(plane.x, 0.0);
}

TEST(Matrix3Test, ColumnAndRowProductsDiffer)
{
    const Matrix3 m(1, 2, 3,
                    4, 5, 6,
                    7, 8, 9);
    const Vector3 v(1, 0, -1);
    const Vector3 column = m.MultiplyVector(v);  // M v
    // First row times v: 1*1 + 2*0 + 3*(-1) = -2. The row product below uses columns instead: 1*1
    // + 4*0 + 7*(-1) = -6.
    EXPECT_DOUBLE_EQ(column.x, -2);
    EXPECT_DOUBLE_EQ(column.y, -2);
    EXPECT_DOUBLE_EQ(column.z, -2);
    const Vector3 row = v.MultiplyMatrix(m);  // v M
    EXPECT_DOUBLE_EQ(row.x, -6);
    EXPECT_DOUBLE_EQ(row.y, -6);
    EXPECT_DOUBLE_EQ(row.z, -6);
    const Vector3 viaTranspose = m.Transpose().MultiplyVector(v);
    EXPECT_DOUBLE_EQ(viaTranspose.x, row.x);
    EXPECT_DOUBLE_EQ(viaTranspose.y, row.y);
}

TEST(Matrix4Test, DefaultIsIdentityAndComparesBytewise)
{
    Matrix4 m;
    ExpectIdentity(m);
    Matrix4 other;
    EXPECT_TRUE(m == other);
    other.elem[3][0] = -0.0;  // equal as a number, different bytes
    EXPECT_FALSE(m == other);
}

TEST(Matrix4Test, MultiplyIsRowTimesColumn)
{
    const Matrix4 translate(1, 0, 0, 0,
                            0, 1, 0, 0,
                            0, 0, 1, 0,
                            5, 6, 7, 1);  // row-vector convention
    const Matrix4 scale = UniformScale(2);
    const Matrix4 product = translate.Multiply(scale);
    EXPECT_DOUBLE_EQ(product.elem[3][0], 10);
    EXPECT_DOUBLE_EQ(product.elem[3][3], 2);
    const Vector4 p = Vector4(1, 1, 1, 1).MultiplyMatrix(translate);
    // The translation sits in the last row, so w = 1 adds it in full: 1 + 5 = 6.
    EXPECT_DOUBLE_EQ(p.x, 6);
    EXPECT_DOUBLE_EQ(p.y, 7);
    EXPECT_DOUBLE_EQ(p.z, 8);
    EXPECT_DOUBLE_EQ(p.w, 1);
}

TEST(Matrix4Test, InverseTimesMatrixIsIdentity)
{
    const Matrix4 m(2, 1, 0, 3,
                    0, 3, 1, -1,
                    4, 0, 1, 2,
                    1, -2, 5, 1);
    Matrix4 inverse;
    EXPECT_TRUE(m.Inverse(inverse, 1e-9));
    // An inverse must work from both sides; the tolerance allows for rounding.
    ExpectIdentity(m.Multiply(inverse), 1e-12);
    ExpectIdentity(inverse.Multiply(m), 1e-12);
}

TEST(Matrix4Test, InverseOfIdentityIsIdentity)
{
    Matrix4 inverse = UniformScale(5);
    EXPECT_TRUE(Matrix4().Inverse(inverse, 1e-6));
    ExpectIdentity(inverse);
}

TEST(Matrix4Test, DeterminantAtEpsilonCountsAsSingular)
{
    // det = 0.5^4 = 0.0625 exactly, so the comparison is exact.
    const Matrix4 m = UniformScale(0.5);
    Matrix4 inverse = UniformScale(9);
    // A determinant equal to epsilon is already singular: the call returns false and replaces the
    // nines with the identity.
    EXPECT_FALSE(m.Inverse(inverse, 0.0625));
    ExpectIdentity(inverse);
    // The next double below 0.0625 puts the determinant just above epsilon, so inversion succeeds
    // and gives 1 / 0.5 = 2.
    EXPECT_TRUE(m.Inverse(inverse, std::nextafter(0.0625, 0.0)));
    EXPECT_DOUBLE_EQ(inverse.elem[0][0], 2.0);
}

TEST(Matrix4Test, NegativeAndNaNDeterminantsFollowTheMagnitudeRule)
{
    Matrix4 m = UniformScale(1);
    m.elem[0][0] = -1;  // det = -1
    Matrix4 inverse;
    // Epsilon is compared with the magnitude, so -1 passes against 0.5.
    EXPECT_TRUE(m.Inverse(inverse, 0.5));
    EXPECT_DOUBLE_EQ(inverse.elem[0][0], -1);

    m.elem[1][1] = std::numeric_limits<double>::quiet_NaN();
    inverse = UniformScale(3);
    // Ordered comparisons with NaN are false, so a plain "magnitude <= epsilon" rejection would
    // let it through; it must count as singular.
    EXPECT_FALSE(m.Inverse(inverse, 0.5));
    ExpectIdentity(inverse);
}

TEST(Matrix4Test, InverseMayWriteOverItsInput)
{
    Matrix4 m = UniformScale(4);
    // Input and output are the same object, so writing results must not disturb elements still to
    // be read.
    EXPECT_TRUE(m.Inverse(m, 1e-9));
    EXPECT_DOUBLE_EQ(m.elem[2][2], 0.25);
}

TEST(Matrix4Test, ToFloatArrayIsRowAfterRow)
{
    Matrix4 m;
    m.elem[0][3] = 1.0 / 3.0;
    m.elem[3][0] = 7;
    float out[16];
    m.ToFloatArray(out);
    // Element [i][j] lands at 4 * i + j, so [0][3] goes to 3 and [3][0] to 12, each narrowed to
    // float.
    EXPECT_EQ(out[3], static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(out[12], 7.0f);
    EXPECT_EQ(out[15], 1.0f);
}
