// Reals as EXIF rationals: the continued-fraction convergents, never past a signed 32-bit pair.
#include <gtest/gtest.h>

#include <cmath>

#include "image/metadata/exif_rational.h"

namespace {

// Compares the pair DoubleToRational writes through its out pointers with exact fractions, with
// the value itself within a tolerance, and with the limit it stops at for 1e12.
TEST(ExifRational, ConvergentsThatFitThePair) {
    struct STCase {
        double value;
        int32_t numerator;
        int32_t denominator;
    };
    // For 2.54 the expansion 2, 1, 1, 5, 1, 3 gives 2/1, 3/1, 5/2, 28/11, 33/13 and then 127/50,
    // which is exact. Zero gets denominator 1, and a negative value has its sign on the numerator.
    for (const STCase c : {STCase{1.5, 3, 2}, STCase{0.75, 3, 4}, STCase{0.1, 1, 10},
                           STCase{0, 0, 1}, STCase{-2, -2, 1}, STCase{2.8, 14, 5},
                           STCase{1.0 / 3, 1, 3}, STCase{2.54, 127, 50}, STCase{300, 300, 1}}) {
        int32_t n = 0;
        int32_t d = 0;
        DoubleToRational(&n, &d, c.value);
        EXPECT_EQ(n, c.numerator) << c.value;
        EXPECT_EQ(d, c.denominator) << c.value;
    }
}

TEST(ExifRational, LongExpansionsStopAtTheLastFittingConvergent) {
    for (const double value : {3.14159, std::sqrt(2.0), 1e-5 + 1e-9, 123456.789}) {
        int32_t n = 0;
        int32_t d = 0;
        DoubleToRational(&n, &d, value);
        // Checked before the division below.
        ASSERT_GT(d, 0) << value;
        EXPECT_NEAR(static_cast<double>(n) / d, value, std::fabs(value) * 1e-6 + 1e-9) << value;
    }
    int32_t n = 0;
    int32_t d = 0;
    DoubleToRational(&n, &d, 1e12);
    EXPECT_EQ(n, INT32_MAX);
    EXPECT_EQ(d, 1);
}

}  // namespace
