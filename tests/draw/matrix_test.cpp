/*
 * Checks the square matrix type used for drawing transforms: its shared constants, products and
 * the scale factors read back from it. Points are column vectors, so in a product the right
 * operand acts first. Most expected values are exact, with inputs chosen so that no rounding
 * enters; the rotated cases compare with a tolerance or a bound instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "draw/model/matrix.h"

namespace {

// Fills a 3x3 matrix row by row, so the second value lands in At(0, 1). Callers pass nine values;
// the count is not checked.
CMatrix Make3(std::initializer_list<double> values) {
    CMatrix m;
    m.Init(3);
    int i = 0;
    for (const double v : values)
        m.dElements[i++] = v;
    return m;
}

// Applies only the first two rows, which is enough while the last row is 0 0 1.
void Map(const CMatrix& m, double x, double y, double* outX, double* outY) {
    *outX = m.At(0, 0) * x + m.At(0, 1) * y + m.At(0, 2);
    *outY = m.At(1, 0) * x + m.At(1, 1) * y + m.At(1, 2);
}

TEST(Matrix, SharedMatricesAndInit) {
    const CMatrix* identity = CMatrix::pIdentity();
    EXPECT_EQ(identity, CMatrix::pIdentity());
    EXPECT_EQ(identity->nDimension, 3);
    EXPECT_TRUE(identity->bIsIdentity());
    EXPECT_EQ(CMatrix::pZero()->nDimension, 3);
    EXPECT_FALSE(CMatrix::pZero()->bIsIdentity());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(CMatrix::pZero()->dElements[i], 0.0);

    CMatrix m;
    EXPECT_EQ(m.nDimension, 0);
    // Init also clears the elements: setting the diagonal alone is enough to make an identity.
    m.Init(4);
    for (int i = 0; i < 4; ++i)
        m.At(i, i) = 1.0;
    EXPECT_TRUE(m.bIsIdentity());
    // The identity check has no tolerance, so even this tiny element off the diagonal counts.
    m.At(3, 0) = 1e-300;
    EXPECT_FALSE(m.bIsIdentity());
    // A dimension that does not fit the 16 elements is refused, not written past the end.
    m.Init(5);
    EXPECT_EQ(m.nDimension, 0);
}

TEST(Matrix, ProductAppliesRightFirst) {
    CMatrix translation, scaling, product;
    translation.SetTranslation(5, 7);
    scaling.SetScaling(2, 3);
    // Scaling first takes (1, 1) to (2, 3), then the shift gives (7, 10). In the other order the
    // shift gives (6, 8) and scaling makes it (12, 24).
    translation.Multiply(&product, scaling);
    double x, y;
    Map(product, 1, 1, &x, &y);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 10.0);
    scaling.Multiply(&product, translation);
    Map(product, 1, 1, &x, &y);
    EXPECT_EQ(x, 12.0);
    EXPECT_EQ(y, 24.0);
}

TEST(Matrix, ProductTable) {
    const CMatrix a = Make3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const CMatrix b = Make3({9, 8, 7, 6, 5, 4, 3, 2, 1});
    CMatrix out;
    a.Multiply(&out, b);
    const double expected[] = {30, 24, 18, 84, 69, 54, 138, 114, 90};
    EXPECT_EQ(out.nDimension, 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out.dElements[i], expected[i]) << i;

    // A 4x4 product with its inverse gives the identity exactly.
    CMatrix m, inverse, identity;
    m.Init(4);
    inverse.Init(4);
    // Every value is a short binary fraction, so terms cancel without rounding, as in 2 * -1.5 + 3
    // = 0.
    const double mv[] = {2, 0, 0, 3, 0, 4, 0, 5, 0, 0, 8, 6, 0, 0, 0, 1};
    const double iv[] = {0.5, 0, 0, -1.5, 0, 0.25, 0, -1.25, 0, 0, 0.125, -0.75, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        m.dElements[i] = mv[i];
        inverse.dElements[i] = iv[i];
    }
    m.Multiply(&identity, inverse);
    EXPECT_TRUE(identity.bIsIdentity());
    inverse.Multiply(&identity, m);
    EXPECT_TRUE(identity.bIsIdentity());
}

TEST(Matrix, MultiplyByItselfAndCopy) {
    CMatrix m = Make3({1, 2, 0, 0, 1, 0, 0, 0, 1});
    CMatrix copy;
    // The product replaces m and is also written to the output, whose address is returned. Here m
    // is its own operand, so the shear doubles from 2 to 4.
    EXPECT_EQ(m.MultiplyBy(&copy, m), &copy);
    EXPECT_EQ(m.At(0, 1), 4.0);
    EXPECT_EQ(copy.At(0, 1), 4.0);
    EXPECT_EQ(copy.nDimension, 3);
    // The output is optional; without one the call returns null and m still takes the product.
    EXPECT_EQ(m.MultiplyBy(nullptr, *CMatrix::pIdentity()), nullptr);
    EXPECT_EQ(m.At(0, 1), 4.0);
    // Multiply may write into its own operand.
    m.Multiply(&m, m);
    EXPECT_EQ(m.At(0, 1), 8.0);
}

TEST(Matrix, ScaleFactors) {
    // Starting at -1 shows that a failed call still writes zeros.
    double sx = -1, sy = -1;
    const double r90 = std::numbers::pi / 2;
    CMatrix m = Make3({std::cos(r90), -std::sin(r90), 0, std::sin(r90), std::cos(r90), 0, 0, 0, 1});
    EXPECT_FALSE(m.bGetScaleFactors(&sx, &sy));
    EXPECT_EQ(sx, 0.0);
    EXPECT_EQ(sy, 0.0);

    const double r30 = std::numbers::pi / 6;
    m = Make3({2 * std::cos(r30), -2 * std::sin(r30), 0, 2 * std::sin(r30), 2 * std::cos(r30), 0, 0,
               0, 1});
    EXPECT_TRUE(m.bGetScaleFactors(&sx, &sy));
    EXPECT_DOUBLE_EQ(sx, 2.0);
    EXPECT_DOUBLE_EQ(sy, 2.0);

    m.SetScaling(-2, 3);
    EXPECT_TRUE(m.bGetScaleFactors(&sx, &sy));
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 3.0);

    // A rotation by 180 degrees with a scaling keeps the signs of the diagonal.
    m = Make3({-2, 1e-3, 0, -1e-3, -2, 0, 0, 0, 1});
    EXPECT_TRUE(m.bGetScaleFactors(&sx, &sy));
    // The length of (-2, -0.001) is slightly over 2, and the negative diagonal puts the result
    // just below -2.
    EXPECT_LT(sx, -2.0);
    EXPECT_LT(sy, -2.0);

    // Skew.
    m = Make3({1, 0.5, 0, 0, 1, 0, 0, 0, 1});
    // The columns (1, 0) and (0.5, 1) are not at right angles, so two scale factors cannot
    // describe this matrix.
    EXPECT_FALSE(m.bGetScaleFactors(&sx, &sy));
}

}  // namespace
