// Matrices no drawing can go through (a zero scale, a zero determinant, values that are not
// finite) are refused by the contexts' ConcatTransform: the transformation stays as it was
// and later drawing still lands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/matrix.h"

namespace {

struct ReleaseContext {
    void operator()(IDrawContext* context) const { context->Release(); }
};
using ContextRef = std::unique_ptr<IDrawContext, ReleaseContext>;

CMatrix Affine(double a, double b, double c, double d, double e, double f) {
    CMatrix m;
    m.SetAffine(a, b, c, d, e, f);
    return m;
}

TEST(SingularTransforms, AreRefusedByTheContexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CMatrix refused[] = {Affine(0, 0, 0, 0, 0, 0), Affine(1, 2, 2, 4, 0, 0),
                               Affine(nan, 0, 0, 1, 0, 0), Affine(1, 0, 0, 1, inf, 0),
                               Affine(1e200, 0, 0, 1e200, 0, 0)};
    EXPECT_TRUE(Affine(2, 0, 0, 3, 1, 1).bIsInvertibleAffine());
    EXPECT_FALSE(CMatrix().bIsInvertibleAffine());
    // GDI (type 1) and GDI+ (type 4) bitmap contexts.
    for (const auto& [type, flags] : {std::pair{1, 0x01u}, std::pair{4, 0x04u}}) {
        for (const CMatrix& matrix : refused) {
            EXPECT_FALSE(matrix.bIsInvertibleAffine());
            CDrawServices services(nullptr);
            const SIZE size{10, 10};
            ContextRef context(services.pCreateBitmapContext(&size, type, flags));
            ASSERT_TRUE(context);
            context->ConcatTransform(&matrix);
            const ColourValue red(0x0000FF);
            const CDrawBrush brush(&red);
            const CIntRect rect(2, 2, 4, 4);
            context->DrawRectFilled(&brush, nullptr, &rect);
            PackedColour colour{};
            const POINT at{3, 3};
            ASSERT_TRUE(context->bReadPixel(&at, &colour)) << type;
            EXPECT_EQ(colour.nRed, 255) << "type " << type << " m00 " << matrix.At(0, 0);
            EXPECT_EQ(colour.nBlue, 0) << type;
        }
    }
}

}  // namespace
