// Functions 40 and 41: areas of the stand-in screen and stand-in windows captured into new
// Images, checked pixel by pixel against what was drawn on the screen.
#include <gtest/gtest.h>

#include "component/image_type/zep_image_type.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "tests/component/functions_image_support.h"
#include "tests/component/functions_test_destination.h"
#include "vm/protocol/vm_window.h"

namespace {

using qx_test::DrawingInstance;
using qx_test::ObjectHold;
using qx_test::ReadPixels;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A window value of the runtime: it hands out its window until it is closed.
class TestWindow final : public IVMWindow {
public:
    explicit TestWindow(HWND window) : m_window(window) {}
    int32_t AddRef() override { return ++m_references; }
    int32_t Release() override { return --m_references; }
    HWND hGetWindow() override { return m_window; }
    int32_t m_references = 0;

private:
    HWND m_window;
};

void Paint(HDC dc, const RECT& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// Every screen pixel differs from its neighbours: (x, y) is RGB(x, y, 77).
void PaintScreenPattern() {
    HDC screen = GetDC(nullptr);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            SetPixel(screen, x, y, RGB(x, y, 77));
    ReleaseDC(nullptr, screen);
}

class Capture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QxSetScreen(200, 100, 32));
        PaintScreenPattern();
    }
    void TearDown() override { QxSetScreen(1920, 1080, 32); }
};

TEST_F(Capture, TheWholeScreenOrOneArea) {
    struct Case {
        int32_t x, y, width, height;
        int32_t capturedWidth, capturedHeight, originX, originY;
    };
    const Case cases[] = {
        {0, 0, -1, -1, 200, 100, 0, 0},
        {10, 20, 100, 50, 100, 50, 10, 20},
        {150, 60, -1, -1, 50, 40, 150, 60},  // to the screen's right and bottom edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        DrawingInstance instance;
        ObjectHold object(instance->pCaptureScreen(c.x, c.y, c.width, c.height));
        CZEPImage* image = pImageOf(object.get());
        ASSERT_NE(image, nullptr);
        const auto pixels = ReadPixels(image);
        ASSERT_EQ(pixels.width, c.capturedWidth);
        ASSERT_EQ(pixels.height, c.capturedHeight);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.capturedWidth - 1, 0},
                                   std::pair{c.capturedWidth - 1, c.capturedHeight - 1}})
            EXPECT_EQ(pixels.At(x, y), RGB(c.originX + x, c.originY + y, 77)) << x << ", " << y;
    }
    // Beyond the screen: an Image without pixels.
    DrawingInstance instance;
    ObjectHold object(instance->pCaptureScreen(300, 0, -1, -1));
    CZEPImage* image = pImageOf(object.get());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->bHasContent());
}

TEST_F(Capture, AWindowWithOrWithoutItsInvisibleBorder) {
    const RECT place{20, 10, 80, 60};
    const RECT client{27, 30, 73, 53};
    HWND handle = QxCreateStandInWindow(&place, &client);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(QxSetWindowInvisibleBorder(handle, 7));
    // The visible frame red, the invisible border blue, the client area green.
    HDC dc = GetWindowDC(handle);
    Paint(dc, RECT{0, 0, 60, 50}, kBlue);
    Paint(dc, RECT{7, 0, 53, 43}, kRed);
    Paint(dc, RECT{7, 20, 53, 43}, kGreen);
    ReleaseDC(handle, dc);
    TestWindow window(handle);
    struct Case {
        int32_t mode;
        int32_t width, height;
        COLORREF topLeft, bottomRight;
    };
    for (const Case& c : {Case{0, 60, 50, kBlue, kBlue}, Case{1, 46, 43, kRed, kGreen},
                          Case{2, 60, 50, kBlue, kBlue}}) {
        SCOPED_TRACE(c.mode);
        DrawingInstance instance;
        ObjectHold object(instance->pCaptureWindow(&window, c.mode));
        CZEPImage* image = pImageOf(object.get());
        ASSERT_NE(image, nullptr);
        const auto pixels = ReadPixels(image);
        ASSERT_EQ(pixels.width, c.width);
        ASSERT_EQ(pixels.height, c.height);
        EXPECT_EQ(pixels.At(0, 0), c.topLeft);
        EXPECT_EQ(pixels.At(c.width - 1, c.height - 1), c.bottomRight);
        EXPECT_EQ(window.m_references, 0);
    }
    // A closed window: an Image without pixels; no window value: nothing.
    DestroyWindow(handle);
    DrawingInstance instance;
    ObjectHold object(instance->pCaptureWindow(&window, 0));
    CZEPImage* image = pImageOf(object.get());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->bHasContent());
    EXPECT_EQ(instance->pCaptureWindow(nullptr, 0), nullptr);
}

}  // namespace
