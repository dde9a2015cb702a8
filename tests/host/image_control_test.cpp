// The stand-in image control on its own (no module loaded): what it answers as a destination,
// its own area of the screen, its device context, the records of repaints and ends of
// drawing, and its hold on the drawing attributes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/components/image_control.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

using qxhost::ImageControl;
using qxhost::ImageControlRef;

ImageControlRef MakeControl(int32_t width, int32_t height) {
    std::string reason;
    ImageControlRef control = ImageControl::Create(width, height, &reason);
    EXPECT_TRUE(control) << reason;
    return control;
}

TEST(ImageControl, AnswersAsAWindowControlDoes) {
    ImageControlRef control = MakeControl(30, 20);
    ASSERT_TRUE(control);
    IZEPImage* image = control.Get();
    EXPECT_EQ(image->nGetWidth(), 30);
    EXPECT_EQ(image->nGetHeight(), 20);
    EXPECT_TRUE(image->bHasDC());
    EXPECT_FALSE(image->bKeepsAlpha());
    EXPECT_FALSE(image->bIsBitmap());
    EXPECT_FALSE(image->bSavesItself());
    EXPECT_EQ(image->pGetPicture(1024, 32, 0), nullptr);
    EXPECT_EQ(image->pGetBitmapEffects(), nullptr);
    EXPECT_EQ(image->dGetScale(), 1.0);
    // No module is loaded: no drawing services, no context, and nothing breaks.
    EXPECT_EQ(image->pGetDrawContext(0, 32, nullptr), nullptr);
    EXPECT_EQ(image->pGetDrawContextDefault(0, 32), nullptr);

    // A blank client area, and nothing read outside it.
    EXPECT_EQ(control->Pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(control->Pixel(29, 19), 0x00FFFFFFu);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{30, 0}, {0, 20}, {-1, 0}})
        EXPECT_EQ(control->Pixel(x, y), CLR_INVALID) << x << "," << y;

    // The window's device context, the same one until drawing ends; then a new one.
    HDC dc = image->hGetDC(0, 32);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), control->Window());
    EXPECT_EQ(image->hGetDC(0x10, 32), dc);
    SetPixel(dc, 3, 4, RGB(1, 2, 3));
    EXPECT_EQ(control->Pixel(3, 4), RGB(1, 2, 3));
    image->EndDrawing(1);
    image->EndDrawing(0);
    EXPECT_EQ(control->EndDrawingFlags(), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(ReleaseDC(control->Window(), dc), 0);  // given back already
    EXPECT_NE(image->hGetDC(0, 32), nullptr);
}

TEST(ImageControl, RecordsEveryRepaintRequest) {
    ImageControlRef control = MakeControl(10, 10);
    ASSERT_TRUE(control);
    const RECT box{-3, -3, 13, 13};
    control->Invalidate(&box, TRUE);
    control->Invalidate(nullptr, FALSE);
    ASSERT_EQ(control->InvalidateCount(), 2);
    const auto& records = control->Invalidations();
    EXPECT_FALSE(records[0].whole);
    EXPECT_EQ(records[0].box.left, -3);
    EXPECT_EQ(records[0].box.bottom, 13);
    EXPECT_EQ(records[0].erase, TRUE);
    EXPECT_TRUE(records[1].whole);
    EXPECT_EQ(records[1].erase, FALSE);
    control->ClearRecords();
    EXPECT_EQ(control->InvalidateCount(), 0);
}

TEST(ImageControl, EachLiveControlHasItsOwnPixels) {
    ImageControlRef a = MakeControl(40, 30);
    ImageControlRef b = MakeControl(40, 30);
    ASSERT_TRUE(a && b);
    RECT ra{};
    RECT rb{};
    ASSERT_TRUE(GetWindowRect(a->Window(), &ra));
    ASSERT_TRUE(GetWindowRect(b->Window(), &rb));
    const bool apart =
        ra.right <= rb.left || rb.right <= ra.left || ra.bottom <= rb.top || rb.bottom <= ra.top;
    EXPECT_TRUE(apart);
    HDC dc = a->hGetDC(0, 32);
    const RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(a->Pixel(20, 15), 0u);
    EXPECT_EQ(b->Pixel(20, 15), 0x00FFFFFFu);

    // A control that goes frees its area; the next one there starts blank again.
    a = ImageControlRef();
    ImageControlRef c = MakeControl(40, 30);
    ASSERT_TRUE(c);
    RECT rc{};
    ASSERT_TRUE(GetWindowRect(c->Window(), &rc));
    EXPECT_EQ(rc.left, ra.left);
    EXPECT_EQ(rc.top, ra.top);
    EXPECT_EQ(c->Pixel(20, 15), 0x00FFFFFFu);
}

TEST(ImageControl, RefusesSizesWithoutRoom) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        int32_t width;
        int32_t height;
    };
    for (const Case c :
         {Case{0, 10}, Case{10, -1}, Case{screenWidth + 1, 10}, Case{10, screenHeight + 1}}) {
        std::string reason;
        EXPECT_FALSE(ImageControl::Create(c.width, c.height, &reason))
            << c.width << "x" << c.height;
        EXPECT_FALSE(reason.empty());
    }
    // The whole screen for one, then no room for another.
    ImageControlRef whole = MakeControl(screenWidth, screenHeight);
    ASSERT_TRUE(whole);
    std::string reason;
    EXPECT_FALSE(ImageControl::Create(1, 1, &reason));
    EXPECT_EQ(reason, "the screen has no room for a window of that size");
}

// Laid out as the module's drawing attributes begin: deleting destructor, kind, AddRef,
// Release.
class FakeAttributes {
public:
    virtual ~FakeAttributes() = default;
    virtual int32_t nGetKind() { return 2; }
    virtual int32_t AddRef() { return ++count; }
    virtual int32_t Release() { return --count; }
    int32_t count = 0;
};

IDrawAttributes* AsAttributes(FakeAttributes* fake) {
    return reinterpret_cast<IDrawAttributes*>(fake);
}

TEST(ImageControl, KeepsOneReferenceOnItsDrawingAttributes) {
    FakeAttributes first;
    FakeAttributes second;
    {
        ImageControlRef control = MakeControl(8, 8);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->pGetDrawAttributes(), nullptr);
        control->SetDrawAttributes(AsAttributes(&first));
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(control->pGetDrawAttributes(), AsAttributes(&first));
        control->SetDrawAttributes(AsAttributes(&first));  // the same again: still one
        EXPECT_EQ(first.count, 1);
        control->SetDrawAttributes(AsAttributes(&second));
        EXPECT_EQ(first.count, 0);
        EXPECT_EQ(second.count, 1);
        // Copies of the reference share the control.
        ImageControlRef copy = control;
        control = ImageControlRef();
        EXPECT_EQ(second.count, 1);
    }
    EXPECT_EQ(second.count, 0);  // released with the control
}

}  // namespace
