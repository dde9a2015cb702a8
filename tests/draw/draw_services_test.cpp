// The drawing-services factory through IDrawServices and IDrawContext, checked on the pixels of
// the contexts it makes.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "tests/draw/gdi_canvas.h"

namespace {

using qx_test::kBlack;
using qx_test::kBlue;
using qx_test::kRed;

// Deleter that gives back one reference instead of deleting, because contexts and surfaces are
// reference-counted and may still be held elsewhere. unique_ptr skips the deleter for null, so a
// factory call that answers null can be wrapped directly.
template <typename T>
struct ReleaseRef {
    void operator()(T* object) const { object->Release(); }
};
using ContextRef = std::unique_ptr<IDrawContext, ReleaseRef<IDrawContext>>;
using SurfaceRef = std::unique_ptr<IDrawSurface, ReleaseRef<IDrawSurface>>;

// The bitmap selected into the device context of the context's surface.
struct BitmapFacts {
    // The zeros stay in place when there is no device context or bitmap to ask, so comparing them
    // with a real size fails the test instead of reading garbage.
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    bool dibSection = false;
};

// pGetSurface hands out a reference of its own, which SurfaceRef gives back on return. The answer
// is null for a context without surface and for a surface without a device-context side.
HDC hSurfaceDc(IDrawContext* context) {
    SurfaceRef surface(context->pGetSurface());
    if (!surface || surface->pGetDcSide() == nullptr) return nullptr;
    return surface->pGetDcSide()->hGetDC();  // the surface outlives this: the context holds it
}

BitmapFacts Facts(IDrawContext* context) {
    BitmapFacts facts;
    HDC dc = hSurfaceDc(context);
    BITMAP info{};
    // Asking for just a BITMAP is enough to tell the kinds apart: bmBits points at the pixels for
    // a DIB section and is null for a device-dependent bitmap.
    if (dc && GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof(info), &info) != 0) {
        facts = {info.bmWidth, info.bmHeight, info.bmBitsPixel, info.bmBits != nullptr};
    }
    return facts;
}

// GetPixel takes logical coordinates and answers CLR_INVALID for a point outside the bitmap or the
// clip, which matches none of the colours compared here.
COLORREF Pixel(IDrawContext* context, int32_t x, int32_t y) {
    return GetPixel(hSurfaceDc(context), x, y);
}

// Without a pen the fill covers exactly width x height pixels: CIntRect(2, 3, 4, 2) paints columns
// 2 to 5 and rows 3 to 4. The Win32 function of the same name is called with a leading :: in this
// namespace.
void FillRect(IDrawContext* context, const CIntRect& rect, COLORREF colour) {
    const CDrawBrush brush = qx_test::SolidBrush(colour);
    context->DrawRectFilled(&brush, nullptr, &rect);
}

// Read when needed, because a screen-compatible bitmap takes whatever depth the screen has at that
// moment.
int32_t nScreenBits() {
    HDC screen = GetDC(nullptr);
    const int32_t bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// The three markers are negative so that they cannot collide with a real bit depth in BitmapCase.
constexpr int32_t kNone = -1;        // no context
constexpr int32_t kScreenBits = -2;  // the screen's depth
constexpr int32_t kGdipBitmap = -3;  // a GDI+ bitmap (types 4 and 5), read through the context

// A caller's device context for the switch test.
class CallerDcForSwitch {
public:
    CallerDcForSwitch() : m_canvas(4, 4) {}
    HDC hDc() const { return m_canvas.hDc(); }

private:
    // Owns the bitmap and its device context, so an object of this class has to be declared before
    // the context made on its handle and is then destroyed after it.
    qx_test::GdiCanvas m_canvas;
};

struct BitmapCase {
    int32_t type;
    uint32_t flags;
    int32_t bitsPerPixel;  // or kNone, kScreenBits, kGdipBitmap
    // Compared just for rows with a real depth or kScreenBits; the kNone and kGdipBitmap rows
    // never reach that check.
    bool dibSection;
};

// Direct2D is not available: its requests take GDI+. GDI+ only (0x04) has no GDI fall-back.
const BitmapCase kBitmapCases[] = {
    {1, 0x00, 24, true},
    {1, 0x08, 24, true},
    {1, 0x28, 24, true},
    {1, 0x01, 24, true},
    {1, 0x02, 24, true},
    {1, 0x04, 24, true},
    {1, 0x10, 24, true},
    {1, 0x40, kNone, false},
    {2, 0x00, 32, true},
    {2, 0x01, 32, true},
    {3, 0x00, kScreenBits, true},
    {4, 0x00, kGdipBitmap, false},
    {4, 0x02, kGdipBitmap, false},
    {4, 0x04, kGdipBitmap, false},
    {4, 0x01, kScreenBits, false},
    {4, 0x10, kGdipBitmap, false},
    {5, 0x00, kGdipBitmap, false},
    {5, 0x01, kScreenBits, false},
    {6, 0x00, 24, true},
    {6, 0x01, 24, true},
    {6, 0x02, kGdipBitmap, false},
    {7, 0x00, kGdipBitmap, false},
    {7, 0x01, kScreenBits, false},
    {0, 0x00, kScreenBits, false},
    {99, 0x01, kScreenBits, false},
    {-3, 0x08, kScreenBits, false},
};

// The colour at the point as the context reads it, without alpha.
COLORREF ReadBack(IDrawContext* context, int32_t x, int32_t y) {
    // Goes through bReadPixel instead of a device context, so one helper serves GDI bitmaps and
    // GDI+ bitmaps alike. A failed read becomes CLR_INVALID and so fails the comparison with red
    // or black.
    PackedColour colour;
    const POINT at{x, y};
    if (!context->bReadPixel(&at, &colour)) return CLR_INVALID;
    return RGB(colour.nRed, colour.nGreen, colour.nBlue);
}

// Walks the table: a kNone row must give neither context nor surface, the others must give a 12 x
// 9 bitmap of the listed kind that can be drawn on and read back. A failing ASSERT ends the whole
// test, not just the row, hence the trace naming type and flags.
TEST(DrawServicesBitmap, EachTypeAndFlagsWordGivesItsBitmapAndDraws) {
    CDrawServices services(nullptr);
    const SIZE size{12, 9};
    for (const BitmapCase& c : kBitmapCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags 0x" << std::hex << c.flags);
        ContextRef context(services.pCreateBitmapContext(&size, c.type, c.flags));
        if (c.bitsPerPixel == kNone) {
            EXPECT_EQ(context, nullptr);
            SurfaceRef surface(services.pCreateBitmapSurface(&size, c.type, c.flags));
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        ASSERT_NE(context, nullptr);
        if (c.bitsPerPixel == kGdipBitmap) {
            SurfaceRef surface(context->pGetSurface());
            ASSERT_NE(surface, nullptr);
            ASSERT_NE(surface->pGetGdiPlusSide(), nullptr);
            // A GDI+ bitmap is recognised by its target kind and pixel size, since no bitmap
            // selected into a device context describes it.
            EXPECT_TRUE(surface->pGetGdiPlusSide()->bIsBitmapTarget());
            SIZE made{};
            surface->GetPixelSize(&made);
            EXPECT_EQ(made.cx, 12);
            EXPECT_EQ(made.cy, 9);
        } else {
            const BitmapFacts facts = Facts(context.get());
            EXPECT_EQ(facts.width, 12);
            EXPECT_EQ(facts.height, 9);
            EXPECT_EQ(facts.bitsPerPixel,
                      c.bitsPerPixel == kScreenBits ? nScreenBits() : c.bitsPerPixel);
            EXPECT_EQ(facts.dibSection, c.dibSection);
        }

        // The fill spans (2, 3) to (5, 4). The first two probes are its opposite corners, the next
        // two lie one pixel past its right and bottom edges and still show the black that a new
        // bitmap starts with.
        FillRect(context.get(), CIntRect(2, 3, 4, 2), kRed);
        EXPECT_EQ(ReadBack(context.get(), 2, 3), kRed);
        EXPECT_EQ(ReadBack(context.get(), 5, 4), kRed);
        EXPECT_EQ(ReadBack(context.get(), 6, 4), kBlack);
        EXPECT_EQ(ReadBack(context.get(), 2, 5), kBlack);

        // The surface alone is made alike, except the Direct2D bitmap, which has no fall-back.
        SurfaceRef surface(services.pCreateBitmapSurface(&size, c.type, c.flags));
        // Tested as a bit, so it catches the type 1 and the type 4 row with 0x10: their contexts
        // were made above through the fall-back, while the surface call answers null.
        if ((c.flags & 0x10) != 0) {
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        ASSERT_NE(surface, nullptr);
        SIZE made{};
        surface->GetPixelSize(&made);
        EXPECT_EQ(made.cx, 12);
        EXPECT_EQ(made.cy, 9);
    }
}

// A flags word without back-end bit gives GDI+ contexts with the GDI fall-back switched on;
// a word asking for GDI+ leaves it off; GDI+ contexts only where GDI+ is asked for.
TEST(DrawServicesBitmap, FallbackSwitchFollowsTheFlagsWord) {
    CDrawServices services(nullptr);
    const SIZE size{4, 4};
    // Expected result per flags word. The same expectation is checked twice, for a context on a
    // new bitmap and for one on a caller's device context, so both factory paths must read the
    // flags alike.
    const struct {
        uint32_t flags;
        bool gdiplus;
        bool fallback;
    } cases[] = {{0x00, true, true},  {0x08, true, true},  {0x28, true, true},
                 {0x02, true, false}, {0x04, true, false}, {0x01, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        ContextRef context(services.pCreateBitmapContext(&size, 1, c.flags));
        ASSERT_NE(context, nullptr);
        // The cast doubles as the type check: it gives null for a GDI context, which is the
        // expected answer for flags 0x01.
        auto* gdiplus = dynamic_cast<CDrawContextGdiPlus*>(context.get());
        EXPECT_EQ(gdiplus != nullptr, c.gdiplus);
        if (gdiplus) {
            EXPECT_EQ(gdiplus->bGetFallbackSwitch(), c.fallback);
        }
        // Made anew for each row and declared before onDc, so the context lets go of the device
        // context before the canvas destroys it.
        CallerDcForSwitch dc;
        ContextRef onDc(services.pCreateContextOnDc(dc.hDc(), c.flags));
        auto* onDcPlus = dynamic_cast<CDrawContextGdiPlus*>(onDc.get());
        EXPECT_EQ(onDcPlus != nullptr, c.gdiplus);
        if (onDcPlus) {
            EXPECT_EQ(onDcPlus->bGetFallbackSwitch(), c.fallback);
        }
    }
}

TEST(DrawServicesBitmap, SizeLimitCountsPixelsWithoutOverflow) {
    CDrawServices services(nullptr);
    // The limit is 100,000,000 pixels: 10000 x 10000 just fits, 10001 x 10000 does not. Several
    // rows would pass a product taken in 32 bits: 65536 x 65536 wraps to 0 and 65536 x 65537 to
    // 65536. Two negative sides, as in -5 x -5, give a positive product, so the signs need a check
    // of their own.
    const struct {
        SIZE size;
        bool made;
    } cases[] = {
        {{10000, 10000}, true},      {{10001, 10000}, false}, {{100000000, 1}, true},
        {{1, 100000001}, false},     {{65536, 65536}, false}, {{65536, 65537}, false},
        {{INT_MAX, INT_MAX}, false}, {{0, 10}, false},        {{10, 0}, false},
        {{-1, 10}, false},           {{-5, -5}, false},       {{-65536, 65536}, false},
        {{INT_MIN, -1}, false},      {{1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << " x " << c.size.cy);
        ContextRef context(services.pCreateBitmapContext(&c.size, 1, 0));
        EXPECT_EQ(context != nullptr, c.made);
        if (context) {
            const BitmapFacts facts = Facts(context.get());
            EXPECT_EQ(facts.width, c.size.cx);
            EXPECT_EQ(facts.height, c.size.cy);
        }
        // Frees the first bitmap before the second is made. At the limit a 24-bit bitmap takes
        // about 300 MB, and the two need not exist together.
        context.reset();
        SurfaceRef surface(services.pCreateBitmapSurface(&c.size, 1, 0));
        EXPECT_EQ(surface != nullptr, c.made);
        // GDI asked for directly goes through the same limit.
        if (!c.made) {
            EXPECT_EQ(ContextRef(services.pCreateBitmapContext(&c.size, 1, 1)), nullptr);
        }
    }
    EXPECT_EQ(ContextRef(services.pCreateBitmapContext(nullptr, 1, 1)), nullptr);
    EXPECT_EQ(SurfaceRef(services.pCreateBitmapSurface(nullptr, 1, 1)), nullptr);
}

// A 32-bit DIB section in a memory device context: the caller's device context.
class CallerDc {
public:
    // A canvas starts out white; black is laid over it so that the tests can tell untouched pixels
    // from blue and red ones.
    CallerDc() : m_canvas(10, 10) { m_canvas.Fill(kBlack); }
    HDC hDc() const { return m_canvas.hDc(); }
    // Reads the bitmap through a separate device context, so the result does not depend on clip or
    // transform left in the caller's one.
    COLORREF Pixel(int32_t x, int32_t y) const { return m_canvas.Pixel(x, y); }

private:
    qx_test::GdiCanvas m_canvas;
};

// Flags words with and without a back-end bit must give a context that draws straight into the
// caller's device context: its surface reports the same handle, and the pixels arrive in the
// caller's bitmap. The rectangle covers 1 to 3 in both directions, so (4, 4) stays black.
TEST(DrawServicesDc, ContextsOnTheCallersDeviceContextByFlags) {
    CDrawServices services(nullptr);
    for (uint32_t flags : {0x00u, 0x01u, 0x02u, 0x03u, 0x08u, 0x28u, 0x11u}) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        CallerDc dc;
        ContextRef context(services.pCreateContextOnDc(dc.hDc(), flags));
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(hSurfaceDc(context.get()), dc.hDc());
        FillRect(context.get(), CIntRect(1, 1, 3, 3), kBlue);
        EXPECT_EQ(dc.Pixel(1, 1), kBlue);
        EXPECT_EQ(dc.Pixel(3, 3), kBlue);
        EXPECT_EQ(dc.Pixel(4, 4), kBlack);
    }
    CallerDc dc;
    // GDI+ only gives a GDI+ context; a word with no known back-end bit none.
    ContextRef gdiplusOnly(services.pCreateContextOnDc(dc.hDc(), 0x04));
    ASSERT_NE(gdiplusOnly, nullptr);
    FillRect(gdiplusOnly.get(), CIntRect(5, 5, 2, 2), kBlue);
    EXPECT_EQ(dc.Pixel(6, 6), kBlue);
    EXPECT_EQ(ContextRef(services.pCreateContextOnDc(dc.hDc(), 0x40)), nullptr);
    // Without a device context: a context without surface, which draws nothing.
    ContextRef bare(services.pCreateContextOnDc(nullptr, 1));
    ASSERT_NE(bare, nullptr);
    // The context exists but has no surface, so there is no pixel to check. The fill that follows
    // passes by returning.
    EXPECT_EQ(bare->pGetSurface(), nullptr);
    FillRect(bare.get(), CIntRect(0, 0, 5, 5), kRed);
}

// A surface on a device context needs an explicit back-end bit, unlike a context: 0x00 and 0x08
// gave contexts in the test above but give no surface here. The two canvases are declared first,
// so they outlive the surfaces and contexts made on them.
TEST(DrawServicesDc, DcSurfacesAndReferenceSurfaces) {
    CDrawServices services(nullptr);
    CallerDc dc;
    CallerDc reference;
    SurfaceRef gdi(services.pCreateDcSurface(dc.hDc(), 1));
    ASSERT_NE(gdi, nullptr);
    ASSERT_NE(gdi->pGetDcSide(), nullptr);
    EXPECT_EQ(gdi->pGetDcSide()->hGetTargetDC(), dc.hDc());
    // No back-end bit, or no known one: none; GDI+ asked for: a surface with a GDI+ side.
    for (uint32_t flags : {0x00u, 0x08u, 0x40u})
        EXPECT_EQ(SurfaceRef(services.pCreateDcSurface(dc.hDc(), flags)), nullptr) << flags;
    for (uint32_t flags : {0x02u, 0x04u}) {
        SurfaceRef gdiplus(services.pCreateDcSurface(dc.hDc(), flags));
        ASSERT_NE(gdiplus, nullptr) << flags;
        EXPECT_NE(gdiplus->pGetGdiPlusSide(), nullptr) << flags;
    }

    // Drawing goes to the first device context; the second is just kept as the reference. The red
    // square must therefore show in dc while the reference canvas stays black.
    ContextRef withReference(services.pCreateContextWithReference(dc.hDc(), reference.hDc(), 1));
    ASSERT_NE(withReference, nullptr);
    auto* gdiContext = dynamic_cast<CDrawContextGdi*>(withReference.get());
    ASSERT_NE(gdiContext, nullptr);
    ASSERT_NE(gdiContext->pGetReferenceDcSide(), nullptr);
    EXPECT_EQ(gdiContext->pGetReferenceDcSide()->hGetTargetDC(), reference.hDc());
    FillRect(withReference.get(), CIntRect(0, 0, 2, 2), kRed);
    EXPECT_EQ(dc.Pixel(1, 1), kRed);
    EXPECT_EQ(reference.Pixel(1, 1), kBlack);

    // Without a back-end bit the context is a GDI+ one and gets no reference surface.
    ContextRef noReference(services.pCreateContextWithReference(dc.hDc(), reference.hDc(), 0));
    ASSERT_NE(noReference, nullptr);
    // The reference would belong to the GDI context that the GDI+ one keeps for its fall-back, so
    // that is where its absence is checked.
    auto* plain = dynamic_cast<CDrawContextGdiPlus*>(noReference.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pGetFallback()->pGetReferenceDcSide(), nullptr);
}

TEST(DrawServicesBackEnds, MissingBackEndsAndLayersAnswerNothing) {
    CDrawServices services(nullptr);
    // A GDI+ context without image has no surface.
    ContextRef bare(services.pCreateGdiPlusContextFor(nullptr));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->pGetSurface(), nullptr);
    EXPECT_EQ(ContextRef(services.pCreateD2DContext(nullptr)), nullptr);
    EXPECT_EQ(SurfaceRef(services.pCreateD2DSurface(nullptr)), nullptr);
    EXPECT_EQ(ContextRef(services.pCreateDcRenderTargetContext(nullptr)), nullptr);
    // A size and type that other flags do make, so the null answer below comes from the 0x10 bit
    // alone.
    const SIZE size{4, 4};
    EXPECT_EQ(SurfaceRef(services.pCreateBitmapSurface(&size, 1, 0x10)), nullptr);
    EXPECT_EQ(services.pNewCodecImageFrom(nullptr), nullptr);
    EXPECT_EQ(services.pNewGdipImageFrom(nullptr), nullptr);
    // A plain RGB value resolves to itself.
    const ColourValue red{kRed};
    EXPECT_EQ(services.nResolveColour(&red), kRed);
}

// The stand-in screen, small and known, restored afterwards.
class DrawServicesCapture : public testing::Test {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test compares against a screen of
        // another size.
        ASSERT_TRUE(QxSetScreen(kWidth, kHeight, 32));
        HDC screen = GetDC(nullptr);
        HBRUSH blue = CreateSolidBrush(kBlue);
        HBRUSH red = CreateSolidBrush(kRed);
        const RECT all{0, 0, kWidth, kHeight};
        // RECT leaves out its right and bottom edge, so the red square covers 10 to 19 in both
        // directions. ScreenColour repeats these numbers and must change with them.
        const RECT square{10, 10, 20, 20};
        ::FillRect(screen, &all, blue);
        ::FillRect(screen, &square, red);
        DeleteObject(blue);
        DeleteObject(red);
        ReleaseDC(nullptr, screen);
    }
    // The screen is shared by the whole process; tests that run later would otherwise find the 64
    // x 48 one.
    void TearDown() override { QxSetScreen(1920, 1080, 32); }

    static COLORREF ScreenColour(int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return CLR_INVALID;
        return (x >= 10 && x < 20 && y >= 10 && y < 20) ? kRed : kBlue;
    }

    // Every captured pixel that comes from the screen holds the screen's colour.
    static void ExpectScreenPixels(IDrawContext* context, const CIntRect& area) {
        // Counts the pixels really compared. Without it an area that misses the screen would skip
        // every pixel and pass unnoticed.
        int32_t compared = 0;
        for (int32_t y = 0; y < area.height; ++y) {
            for (int32_t x = 0; x < area.width; ++x) {
                const COLORREF expected = ScreenColour(area.x + x, area.y + y);
                if (expected == CLR_INVALID) continue;
                ASSERT_EQ(Pixel(context, x, y), expected) << x << ", " << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0);
    }

    // Constructed before SetUp changes the screen, so the tests that reach to the screen's edges
    // also show that its size is read at the time of the capture.
    CDrawServices m_services{nullptr};
};

TEST_F(DrawServicesCapture, CopiesTheAreaOfTheScreen) {
    CIntRect area(6, 8, 20, 16);
    ContextRef context(m_services.pCaptureScreenContext(&area, false));
    ASSERT_NE(context, nullptr);
    const BitmapFacts facts = Facts(context.get());
    EXPECT_EQ(facts.width, 20);
    EXPECT_EQ(facts.height, 16);
    ExpectScreenPixels(context.get(), area);
    // Captured (4, 2) is screen (10, 10), the first red pixel; (3, 2) is screen (9, 10), still
    // blue.
    EXPECT_EQ(Pixel(context.get(), 4, 2), kRed);
    EXPECT_EQ(Pixel(context.get(), 3, 2), kBlue);
}

TEST_F(DrawServicesCapture, NegativeSizeReachesTheScreenEdgesAndIsWrittenBack) {
    // One negative side is enough to replace both: the width becomes 64 - 15 = 49, and the height
    // becomes 48 - 12 = 36 although 3 was given.
    CIntRect area(15, 12, -1, 3);
    ContextRef context(m_services.pCaptureScreenContext(&area, true));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(area.width, kWidth - 15);
    EXPECT_EQ(area.height, kHeight - 12);
    const BitmapFacts facts = Facts(context.get());
    EXPECT_EQ(facts.width, kWidth - 15);
    EXPECT_EQ(facts.height, kHeight - 12);
    ExpectScreenPixels(context.get(), area);
}

TEST_F(DrawServicesCapture, AreasPartlyOffTheScreenKeepTheirOnScreenPixels) {
    // The first area has its top left 8 x 8 pixels on the screen. The second starts above and left
    // of it, so screen (0, 0) has to land at (4, 6) of the bitmap. The loop copies the rectangle
    // because the capture takes a pointer through which it can write.
    for (CIntRect area : {CIntRect(56, 40, 16, 16), CIntRect(-4, -6, 20, 20)}) {
        SCOPED_TRACE(testing::Message() << area.x << ", " << area.y);
        ContextRef context(m_services.pCaptureScreenContext(&area, false));
        ASSERT_NE(context, nullptr);
        ExpectScreenPixels(context.get(), area);
    }
}

TEST_F(DrawServicesCapture, AreasWithoutPixelsAnswerNothing) {
    // Wholly off the screen: a bitmap is made, nothing of the screen lands in it.
    for (CIntRect area :
         {CIntRect(100, 100, 8, 8), CIntRect(-50, -50, 8, 8), CIntRect(INT_MAX, INT_MAX, 4, 4)}) {
        ContextRef context(m_services.pCaptureScreenContext(&area, false));
        ASSERT_NE(context, nullptr);
        // Bounded by the area as well, since the last one is 4 x 4. What the pixels hold is left
        // open; they just must not show either screen colour.
        for (int32_t y = 0; y < 8 && y < area.height; ++y) {
            for (int32_t x = 0; x < 8 && x < area.width; ++x) {
                EXPECT_NE(Pixel(context.get(), x, y), kRed);
                EXPECT_NE(Pixel(context.get(), x, y), kBlue);
            }
        }
    }
    // No bitmap: a width of 0 or less after reaching the screen's edge, empty, over-large.
    const CIntRect empty[] = {
        CIntRect(70, 10, -1, 5), CIntRect(10, kHeight, 5, -1), CIntRect(0, 0, 0, 10),
        CIntRect(0, 0, 10, 0),   CIntRect(0, 0, 20000, 20000), CIntRect(INT_MIN, 0, -1, 1),
    };
    // Worked through: x 70 leaves a width of 64 - 70 = -6, y 48 a height of 0. 20000 x 20000 is
    // 400 million pixels, above the limit, and 64 - INT_MIN does not fit in 32 bits.
    for (CIntRect area : empty) {
        SCOPED_TRACE(testing::Message()
                     << area.x << ", " << area.y << ", " << area.width << ", " << area.height);
        EXPECT_EQ(ContextRef(m_services.pCaptureScreenContext(&area, false)), nullptr);
        EXPECT_EQ(m_services.pCaptureScreen(&area), nullptr);
    }
    // The computed size is written back even when no bitmap comes of it: here -6 and 38. The
    // answer is null, as in the loop above, so nothing has to be released.
    CIntRect back(70, 10, -1, 5);
    m_services.pCaptureScreenContext(&back, false);
    EXPECT_EQ(back.width, kWidth - 70);
    EXPECT_EQ(back.height, kHeight - 10);
    EXPECT_EQ(m_services.pCaptureScreen(nullptr), nullptr);
}

}  // namespace
