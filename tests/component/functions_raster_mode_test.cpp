// The raster mode of a destination: its operation and smoothing flags, and the pixel reads that
// go through the destination's context.
#include <gtest/gtest.h>

#include "component/draw_mode_state.h"
#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "platform/win32/gdi.h"
#include "tests/component/functions_test_destination.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::TestDestination;

// A sequence of modes on one destination: the flags are stored every time; copy pen reaches the
// device context at once, other operations wait for the next drawing call.
TEST(RasterMode, SplitsIntoOperationAndFlags) {
    TestDestination destination(8, 8, TestDestination::Options{.hasDC = true});
    DrawingInstance drawing;
    HDC dc = destination.hGetDC(0, 32);
    ASSERT_NE(dc, nullptr);
    struct Step {
        int32_t mode;
        int32_t operation, smoothLines, smoothText;
        int32_t dcOperation;  // the device context's operation after the call
    };
    const Step steps[] = {
        {0x107, 7, 1, 0, 7},   // XOR with smooth lines, left for the next drawing call
        {13, 13, 0, 0, 13},    // back to copy pen: applied at once
        {0x100, 13, 1, 0, 7},  // a flag alone means copy pen, already stored
        {0x300, 13, 1, 1, 7},  // both flags, copy pen
        {0x206, 6, 0, 1, 7},   // R2_NOT with smooth text
        {0x206, 6, 0, 1, 7},   // the same operation again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        SetROP2(dc, 7);  // as a drawing call with XOR leaves it
        drawing->SetRasterMode(&destination, step.mode, false);
        IDrawAttributes* attributes = destination.pAttributes();
        ASSERT_NE(attributes, nullptr);
        EXPECT_EQ(attributes->nGetOption(), 1) << "the destination keeps its own state";
        const CDrawModeState* state = attributes->pGetDrawingState();
        EXPECT_EQ(state->nRasterOperation, step.operation);
        EXPECT_EQ(state->nSmoothLines, step.smoothLines);
        EXPECT_EQ(state->nSmoothText, step.smoothText);
        EXPECT_EQ(GetROP2(dc), step.dcOperation);
    }
    EXPECT_EQ(drawing->rGetDrawMode().nRasterOperation, 13) << "the instance's state is untouched";
}

// Pixel reads: the colour comes back as 0x00BBGGRR; without a context nothing can be read.
TEST(PixelRead, ColourIsBlueGreenRedAndOpacityDefaultsToOpaque) {
    TestDestination red(4, 4);
    red.Fill(RGB(255, 0, 0));
    TestDestination empty(0, 0);  // no context, no pixels
    DrawingInstance drawing;
    EXPECT_EQ(drawing->nGetPixelColour(&red, 1, 1), 0x0000FF);
    red.Fill(RGB(1, 2, 3));
    EXPECT_EQ(drawing->nGetPixelColour(&red, 3, 3), 0x030201);
    EXPECT_EQ(drawing->nGetPixelColour(&empty, 0, 0), 0);
    EXPECT_EQ(drawing->nGetPixelColour(nullptr, 0, 0), 0);
    EXPECT_EQ(drawing->nGetPixelOpacity(&empty, 0, 0), 255) << "a destination without pixels";
}

}  // namespace
