// The drawing functions on the language's Image value: begin drawing, draw, read the pixels
// back through the image's own drawing context.
#include <gtest/gtest.h>

#include "component/image_type/zep_image_type.h"
#include "draw/draw_context.h"
#include "foundation/xerror.h"
#include "tests/component/functions_test_destination.h"

namespace {

// Takes one new image through a whole drawing session. Drawing cannot begin until a width and a
// height are requested; after that, brush, pen and rectangle calls go to the instance's target.
// The pixels are read through the image's own draw context while the session is still open.
// EndDrawing then clears the target before the test releases its reference to the image.
TEST(DrawingOnImages, AShapeDrawnOnTheCurrentImageReachesItsPixels) {
    CZEPImage* image = CZEPImage::pCreate(nullptr);
    ASSERT_NE(image, nullptr);
    CXError error(61);
    qx_test::DrawingInstance instance;
    IZEPImage* destination = image;
    EXPECT_FALSE(instance->bBeginDrawing(destination, 0)) << "no size yet";
    image->SetRequestedWidth(40, &error);
    image->SetRequestedHeight(30, &error);
    EXPECT_TRUE(instance->bBeginDrawing(destination, 0));
    EXPECT_NE(destination->pGetDrawAttributes(), nullptr) << "the image keeps its attributes";

    instance->SetBrush(instance->pGetTarget(), RGB(255, 0, 0), 0, 4, 255);
    instance->SetPen(instance->pGetTarget(), RGB(0, 0, 255), 0, 1, 255);
    instance->PaintRectangle(instance->pGetTarget(), 5, 5, 30, 20, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
    IDrawContext* context = image->GetDrawContext(&error);
    ASSERT_NE(context, nullptr);
    struct Probe {
        POINT at;
        uint8_t red;
        uint8_t blue;
    };
    // The rectangle runs from (5, 5) to (30, 20). Point (15, 12) lies well inside it and shows the
    // red brush, while (5, 12) lies on its left edge and shows the blue pen.
    for (const Probe& probe : {Probe{{15, 12}, 255, 0}, Probe{{5, 12}, 0, 255}}) {
        PackedColour pixel{};
        ASSERT_TRUE(context->bReadPixel(&probe.at, &pixel));
        EXPECT_EQ(pixel.nRed, probe.red) << probe.at.x;
        EXPECT_EQ(pixel.nBlue, probe.blue) << probe.at.x;
    }
    instance->EndDrawing();
    EXPECT_EQ(instance->pGetTarget(), nullptr);
    image->Release();
}

}  // namespace
