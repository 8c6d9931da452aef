/*
 * Checks the scalar helpers, vectors, 3x3 and 4x4 matrices and colours on small inputs that can be
 * worked out by hand. Results that should be exact are compared with EXPECT_EQ, and rounded ones
 * go through ExpectNear or ExpectIdentity with a tolerance. The tests share no state, but they
 * rely on default-constructed matrices being the identity and change single elements from there.
 */
#include <Welkara/Color.h>
#include <Welkara/Extension/MathFunctions.h>
#include <Welkara/Matrix3.h>
#include <Welkara/Matrix4.h>
#include <Welkara/Vector3.h>
#include <Welkara/Vector4.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Welkara::Color;
using Welkara::Matrix3;
using Welkara::Matrix4;
using Welkara::Vector3;
using Welkara::Vector4;

void ExpectNear(const Vector3& a, const Vector3& b, double tolerance = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The default tolerance of zero demands exact ones and zeros, for results that are set to the
// identity rather than computed.
void ExpectIdentity(const Matrix4& m, double tolerance = 0.0)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.elem[i][j], i == j ? 1.0 : 0.0, tolerance) << i << "," << j;
}

TEST(SkyScalars, PiIsTheNineDigitLiteral)
{
    EXPECT_EQ(Welkara::Pi(), 3.14159265);
    EXPECT_EQ(Welkara::DegreesToRadians(180.0), 3.14159265);
    // Guards against swapping in a full-precision pi, which differs by about 3.6e-9 and would
    // change every angle derived from it.
    EXPECT_NE(Welkara::DegreesToRadians(180.0), std::acos(-1.0));
    EXPECT_EQ(Welkara::TwoPi(), 2.0 * 3.14159265);
    EXPECT_EQ(Welkara::GetEpsilon(), 1e-6f);
}

TEST(SkyScalars, ClampAndSmoothStep)
{
    EXPECT_EQ(Welkara::Clamp(-2.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(Welkara::Clamp(2.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(Welkara::Clamp(0.25, 0.0, 1.0), 0.25);
    // NaN must come through as NaN. A clamp that turned it into one of the bounds would hide a bad
    // input.
    EXPECT_TRUE(std::isnan(Welkara::Clamp(std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0)));

    // The argument has to be clamped before the polynomial: 3t² - 2t³ would give 5 at t = -1 and
    // -4 at t = 2.
    EXPECT_EQ(Welkara::SmoothStep(0.0, 1.0, -1.0), 0.0);
    EXPECT_EQ(Welkara::SmoothStep(0.0, 1.0, 0.5), 0.5);
    EXPECT_EQ(Welkara::SmoothStep(0.0, 1.0, 2.0), 1.0);
    EXPECT_EQ(Welkara::Abs(-3.5), 3.5);
}

TEST(SkyVectors, NormaliseLeavesZeroAlone)
{
    // Dividing by a length of zero would turn the components into NaN, so the zero vector has to
    // stay as it is.
    Vector3 zero;
    zero.Normalize();
    EXPECT_EQ(zero, Vector3(0.0, 0.0, 0.0));

    Vector3 v(3.0, 0.0, 4.0);
    v.Normalize();
    ExpectNear(v, Vector3(0.6, 0.0, 0.8));

    // Only x, y and z make up the length, here 5, but w is divided by it too: 10 / 5 = 2. The
    // plane stays the same and w becomes a true distance.
    Vector4 plane(0.0, 3.0, 4.0, 10.0);
    plane.NormalizePlane();
    EXPECT_NEAR(plane.y, 0.6, 1e-15);
    EXPECT_NEAR(plane.z, 0.8, 1e-15);
    EXPECT_NEAR(plane.w, 2.0, 1e-15);
}

TEST(SkyMatrix4, InverseTreatsSmallDeterminantsAsSingular)
{
    const struct { double scale; bool singular; } cases[] = {
        {1e-7, true}, {1e-6, true}, {2e-6, false}, {std::numeric_limits<double>::quiet_NaN(), true}};
    for (const auto& c : cases) {
        Matrix4 m;
        // The rest of the matrix is the identity, so the determinant equals the scale. 1e-6 itself
        // still counts as singular, and a NaN determinant must as well. The 5.0 shows whether a
        // singular matrix gives the whole identity, with 0 in that place, or a partly computed
        // inverse.
        m.elem[0][0] = c.scale;
        m.elem[1][3] = 5.0;
        const Matrix4 inverse = m.Inverse();
        if (c.singular) {
            ExpectIdentity(inverse);
        } else {
            EXPECT_NEAR(inverse.elem[0][0], 1.0 / c.scale, 1e-6);
            EXPECT_EQ(inverse.elem[1][3], -5.0);
        }
    }
}

TEST(SkyMatrix4, InverseUndoesATransform)
{
    Matrix4 m(Matrix3::FromRy(0.7).Multiply(Matrix3::FromRx(-0.3)));
    m.elem[0][3] = 4.0;
    m.elem[1][3] = -2.0;
    m.elem[2][3] = 9.0;
    m.elem[3][0] = 0.1;   // not affine: exercises the full cofactor path
    ExpectIdentity(m * m.Inverse(), 1e-12);
    ExpectIdentity(m.Inverse() * m, 1e-12);
}

TEST(SkyMatrix4, ProductsAndRows)
{
    Matrix4 translate;
    translate.elem[0][3] = 1.0;
    Matrix4 scale;
    scale.elem[0][0] = 2.0;
    // Column vectors: translate * scale scales first.
    ExpectNear((translate * scale).MultiplyVector3(Vector3(1.0, 0.0, 0.0)), Vector3(3.0, 0.0, 0.0));

    Matrix4 projective;
    // The transformed w is 2, and MultiplyVector3 divides by it, so the point is halved.
    projective.elem[3][3] = 2.0;
    ExpectNear(projective.MultiplyVector3(Vector3(2.0, 4.0, 6.0)), Vector3(1.0, 2.0, 3.0));

    Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(m.GetRow(1), Vector4(5, 6, 7, 8));
    EXPECT_EQ(m.GetElement(2, 3), 12.0);
    // Matrix4 transposes in place, whereas the Matrix3 version used below returns the result.
    m.Transpose();
    EXPECT_EQ(m.GetRow(1), Vector4(2, 6, 10, 14));
}

TEST(SkyMatrix3, RotationsAndProducts)
{
    // Built from the nine-digit pi, this angle is about 1.8e-9 off, hence the tolerance of 1e-8
    // below. Positive angles turn x to y, y to z and z to x.
    const double quarter = Welkara::Pi() / 2.0;
    ExpectNear(Matrix3::FromRz(quarter) * Vector3(1.0, 0.0, 0.0), Vector3(0.0, 1.0, 0.0), 1e-8);
    ExpectNear(Matrix3::FromRx(quarter) * Vector3(0.0, 1.0, 0.0), Vector3(0.0, 0.0, 1.0), 1e-8);
    ExpectNear(Matrix3::FromRy(quarter) * Vector3(0.0, 0.0, 1.0), Vector3(1.0, 0.0, 0.0), 1e-8);

    // A row vector times an orthonormal matrix applies the transpose.
    const Matrix3 r = Matrix3::FromRy(0.4).Multiply(Matrix3::FromRz(1.1));
    const Vector3 v(1.0, -2.0, 0.5);
    ExpectNear(v * r, r.Transpose() * v);
    ExpectNear(r.Inverse() * (r * v), v);

    // IsEqual must tell -0.0 from 0.0, which the == operator on doubles treats as equal.
    Matrix3 negativeZero;
    negativeZero.elem[0][1] = -0.0;
    EXPECT_FALSE(negativeZero.IsEqual(Matrix3()));
    EXPECT_TRUE(Matrix3().IsEqual(Matrix3()));
}

TEST(SkyColor, NormaliseClampAndScale)
{
    // A negative channel shifts all three up by the same amount, then a maximum above 1 divides
    // them: (-0.5, 0.5, 2) becomes (0, 1, 2.5) and then (0, 0.4, 1). Colours already in range keep
    // their values, and alpha is only clamped.
    const struct { Color in; Color out; } normalise[] = {
        {Color(-0.5f, 0.5f, 2.0f, 1.0f), Color(0.0f, 0.4f, 1.0f, 1.0f)},
        {Color(0.2f, 0.3f, 0.4f, -1.0f), Color(0.2f, 0.3f, 0.4f, 0.0f)},
    };
    for (const auto& c : normalise) {
        Color color = c.in;
        color.Normalize();
        EXPECT_NEAR(color.r, c.out.r, 1e-6f);
        EXPECT_NEAR(color.g, c.out.g, 1e-6f);
        EXPECT_NEAR(color.b, c.out.b, 1e-6f);
        EXPECT_EQ(color.a, c.out.a);
    }

    Color scaled(2.0f, 1.0f, 0.0f, 1.0f);
    // The largest channel, 2, is brought down to 1 and the others follow in proportion, while
    // alpha stays.
    scaled.ScaleToMax(1.0f);
    EXPECT_EQ(scaled, Color(1.0f, 0.5f, 0.0f, 1.0f));

    Color clamped(-1.0f, 0.5f, 3.0f, 2.0f);
    // Each channel is cut on its own, alpha included, so unlike Normalize this doesn't keep the
    // differences between channels.
    clamped.Clamp();
    EXPECT_EQ(clamped, Color(0.0f, 0.5f, 1.0f, 1.0f));
}

} // namespace
