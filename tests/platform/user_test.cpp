// The user-interface calls: stand-in windows and their DCs, rectangle fills, metrics, MulDiv
// and the rectangle helpers.
#include <climits>

#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;
using Rows = std::vector<std::string>;

// The screen is state shared outside the fixture, so SetUp makes it small enough to check by hand
// and TearDown sets 1920x1080 instead of leaving 64x48 to tests that run later.
class UserScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QxSetScreen(64, 48, 32)); }
    void TearDown() override { QxSetScreen(1920, 1080, 32); }
};

TEST_F(UserScreen, MetricsFollowTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 64);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 48);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 64);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // An index that names no metric answers 0 and is not treated as an error.
    EXPECT_EQ(GetSystemMetrics(-5), 0);
    RECT desktop{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 64);
}

TEST_F(UserScreen, WindowDcsDrawOnTheScreenInsideTheWindow) {
    const RECT frame{10, 10, 40, 30};
    // Both rectangles are given in screen coordinates, while GetClientRect answers relative to the
    // client area's own corner: 38 - 12 = 26 wide and 28 - 14 = 14 high, with left at 0.
    const RECT client{12, 14, 38, 28};
    HWND window = QxCreateStandInWindow(&frame, &client);
    ASSERT_NE(window, nullptr);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 30);
    ASSERT_TRUE(GetClientRect(window, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 26);
    EXPECT_EQ(r.bottom, 14);

    HDC dc = GetDC(window);
    EXPECT_EQ(WindowFromDC(dc), window);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(SetPixel(dc, 26, 0, RGB(1, 2, 3)), CLR_INVALID);  // outside the client area
    HDC whole = GetWindowDC(window);
    // The same pixel is read through three origins. Client (0, 0) lies at (12 - 10, 14 - 10) = (2,
    // 4) from the frame's corner, and at (12, 14) on the screen.
    EXPECT_EQ(GetPixel(whole, 2, 4), RGB(1, 2, 3));
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 12, 14), RGB(1, 2, 3));

    // Capturing the screen is a blit from its DC.
    DibCanvas capture(4, 4);
    // The copy starts at screen (10, 12), so the pixel at screen (12, 14) lands at (2, 2) of the
    // capture.
    ASSERT_TRUE(BitBlt(capture.Dc(), 0, 0, 4, 4, screen, 10, 12, SRCCOPY | CAPTUREBLT));
    // RGB() keeps red in the low byte, but a 32-bit DIB pixel keeps it in bits 16 to 23, hence
    // 0x00010203 and not 0x00030201.
    EXPECT_EQ(capture.Raw(2, 2), 0x00010203u);

    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // A DC can be given back once; the second release of the same handle answers 0.
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(ReleaseDC(window, whole), 1);
    EXPECT_EQ(ReleaseDC(window, screen), 0);  // not that window's
    // The DC came from GetDC(nullptr), so WindowFromDC supplies the window that it has to be
    // released with.
    EXPECT_EQ(ReleaseDC(WindowFromDC(screen), screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, capture.Dc()), 0);  // memory DCs go with DeleteDC
    ASSERT_TRUE(DestroyWindow(window));
    // Destroying the window ends its handle: queries on it fail and no new DC can be had from it.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(GetWindowRect(window, &r));
    EXPECT_EQ(GetDC(window), nullptr);
    // The client area has to lie within the frame. This one starts at (0, 0), left of and above
    // the frame's (10, 10), so no window is made.
    const RECT outside{0, 0, 10, 10};
    EXPECT_EQ(QxCreateStandInWindow(&frame, &outside), nullptr);
}

TEST(User, FillRectLeavesOutTheRightAndBottomEdgeAndIgnoresTheRasterMode) {
    DibCanvas c(5, 4);
    c.Fill(0x00808080);
    // Were the mode honoured, white over 0x00808080 would give 0x007F7F7F; the plain 0x00FFFFFF
    // checked below shows that the fill copies its colour.
    SetROP2(c.Dc(), R2_XORPEN);
    const RECT rect{1, 1, 4, 3};
    // FillRect also takes a system colour index plus one in place of a brush handle. The added one
    // keeps index 0 apart from a null brush, which is refused further down.
    ASSERT_TRUE(FillRect(c.Dc(), &rect, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)));
    // Columns 1 to 3 and rows 1 to 2 are filled; column 4 and row 3, the right and bottom values
    // of the rectangle, stay as they were.
    EXPECT_EQ(c.Mask(0x00808080), (Rows{".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(c.Raw(1, 1), 0x00FFFFFFu);
    // With right below left and bottom below top, the call still succeeds but paints nothing; the
    // edges are not swapped.
    const RECT inverted{4, 3, 1, 1};
    c.Fill(0x00808080);
    ASSERT_TRUE(FillRect(c.Dc(), &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(c.Mask(0x00808080), (Rows{".....", ".....", ".....", "....."}));
    EXPECT_FALSE(FillRect(c.Dc(), &rect, nullptr));

    const RECT frame{0, 0, 5, 4};
    // The canvas is still plain grey here, since neither of the two fills after the last c.Fill
    // painted. The border is one pixel wide and lies inside the rectangle, so it reaches column 4
    // and row 3 but not beyond.
    ASSERT_TRUE(FrameRect(c.Dc(), &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(c.Mask(0x00808080), (Rows{"#####", "#...#", "#...#", "#####"}));
    ASSERT_TRUE(InvertRect(c.Dc(), &rect));
    // Pixel (1, 1) is inside the border and was still 0x00808080. Inverting flips all 32 bits,
    // including the unused top byte, which goes from 00 to FF.
    EXPECT_EQ(c.Raw(1, 1), 0xFF7F7F7Fu);
}

TEST(User, SystemColourBrushesAreSharedAndPermanent) {
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    LOGBRUSH lb{};
    GetObjectW(face, sizeof(lb), &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    // Deleting a system colour brush reports success yet leaves it usable, as the type query on
    // the next line shows. Callers can therefore treat it like a brush of their own.
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetSysColorBrush(200), nullptr);
}

TEST(User, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    // 10 * 3 / 4 = 7.5 goes to 8 and 7 / -2 = -3.5 goes to -4, away from zero on both sides.
    // Division by zero and a result that doesn't fit an int both answer -1. INT_MAX * INT_MAX /
    // INT_MAX is valid, so the product has to be formed in more than 32 bits.
    const Case cases[] = {{10, 3, 4, 8},       {-10, 3, 4, -8},
                          {7, 1, -2, -4},      {3, 1, 2, 2},
                          {5, 0, 1, 0},        {1, 1, 0, -1},
                          {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                          {96, 72, 96, 72},    {-7, -1, 2, 4}};
    for (const Case& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

TEST(User, RectangleHelpers) {
    RECT a{0, 0, 4, 4}, b{2, 2, 6, 6}, out{};
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_EQ(out.left, 2);
    EXPECT_EQ(out.right, 4);
    const RECT far{10, 10, 12, 12};
    EXPECT_FALSE(IntersectRect(&out, &a, &far));
    // A failed intersection also clears the output, so the overlap found earlier doesn't linger in
    // it.
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_EQ(out.right, 6);
    EXPECT_TRUE(PtInRect(&a, POINT{3, 3}));
    // The right edge is outside: x = 3 is the last column of a rectangle whose right is 4.
    EXPECT_FALSE(PtInRect(&a, POINT{4, 3}));
    // Each side moves outwards, giving {-1, -2, 5, 6}; the offset below then shifts this to {0,
    // -1, 6, 7}.
    InflateRect(&a, 1, 2);
    EXPECT_EQ(a.top, -2);
    OffsetRect(&a, 1, 1);
    EXPECT_EQ(a.left, 0);
    EXPECT_FALSE(EqualRect(&a, &b));
}

}  // namespace
