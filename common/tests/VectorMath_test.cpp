/*
 * Checks the vector and matrix helpers on small inputs whose results can be worked out by hand,
 * mostly in double precision and once in float.
 */
#include <HalvaneCommon/VectorMath.h>

#include <gtest/gtest.h>

#include <cmath>

namespace VM = HalvaneCommon::VectorMath;

TEST(VectorMathTest, PlaneZeroNormalRules)
{
    double a = 0, b = 0, c = 0, d = 4;
    EXPECT_EQ(VM::NormalizePlane(a, b, c, d), 0.0);
    // The default rule leaves the distance alone when the normal has no length.
    EXPECT_EQ(d, 4.0);
    EXPECT_EQ(VM::NormalizePlane(a, b, c, d, VM::ZeroNormalRule::DivideDistance), 0.0);
    EXPECT_TRUE(std::isinf(d));
    // 0 / 0 would be NaN, which equals nothing, so this shows the normal was not divided.
    EXPECT_EQ(a, 0.0);
}

TEST(VectorMathTest, WorksInSinglePrecision)
{
    float x = 0, y = 3, z = 4;
    EXPECT_FLOAT_EQ(VM::Normalize3(x, y, z), 5.0f);
    EXPECT_FLOAT_EQ(y, 0.6f);
    const float m[4][4] = {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}};
    float inverse[4][4];
    EXPECT_TRUE(VM::Inverse4(m, inverse, 1e-6f));
    EXPECT_FLOAT_EQ(inverse[2][2], 0.125f);
}

TEST(VectorMathTest, ProductsMayWriteOverTheirInputs)
{
    double m[2][2] = {{1, 2}, {3, 4}};
    // Needs the whole product worked out before it is stored: with m[0][0] already 7, m[0][1]
    // would become 7*2 + 2*4 = 22, not 10.
    VM::Multiply(m, m, m);
    EXPECT_EQ(m[0][0], 7);
    EXPECT_EQ(m[0][1], 10);
    EXPECT_EQ(m[1][0], 15);
    EXPECT_EQ(m[1][1], 22);
    VM::Transpose(m, m);
    EXPECT_EQ(m[0][1], 15);
    double v[2] = {1, 1};
    VM::MultiplyColumn(m, v, v);
    // m is now {{7, 15}, {10, 22}}, so the sums are 7 + 15 and 10 + 22.
    EXPECT_EQ(v[0], 22);
    EXPECT_EQ(v[1], 32);
}

TEST(VectorMathTest, Inverse3OfRotationIsItsTranspose)
{
    const double angle = 0.3;
    const double r[3][3] = {{std::cos(angle), -std::sin(angle), 0}, {std::sin(angle), std::cos(angle), 0}, {0, 0, 1}};
    double inverse[3][3];
    EXPECT_NEAR(VM::Inverse3(r, inverse), 1.0, 1e-15);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(inverse[i][j], r[j][i], 1e-15);
}

TEST(VectorMathTest, DeterminantMatchesLaplaceExpansion)
{
    const double m[4][4] = {{2, 1, 0, 3}, {0, 3, 1, -1}, {4, 0, 1, 2}, {1, -2, 5, 1}};
    EXPECT_DOUBLE_EQ(VM::Determinant4(m), 150.0);
}
