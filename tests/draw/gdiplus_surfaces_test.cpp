/*
 * Draws on the GDI+ surfaces and reads single pixels back to prove where the paint landed. One
 * surface class has its own bitmap, a GDI memory bitmap or a GDI+ one depending on the type
 * number; the other draws on a device context or image that the caller keeps. Paint goes through
 * the surface's graphics or its device context, and a synchronous flush comes before GDI reads
 * what GDI+ drew. The last test changes process-wide loader state, so it ends by clearing the
 * remembered failure and starting GDI+ again.
 */
#include <gtest/gtest.h>

#include "draw/gdiplus/gdip_brush.h"
#include "draw/gdiplus/surface_dc_gdiplus.h"
#include "draw/model/draw_brush.h"
#include "gdiplus_canvas.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/user.h"

using qx_test::GdiplusCanvas;
using qx_test::kArgbWhite;

namespace {

// ARGB keeps red in bits 16 to 23, while a COLORREF keeps it in the lowest byte. Pixels read
// through GDI are therefore compared with RGB(255, 0, 0), not with this constant.
constexpr ARGB kArgbRed = 0xFFFF0000;

// Fills {x, y, w, h} with opaque red through the surface's graphics.
void FillRed(GpGraphics* graphics, float x, float y, float w, float h) {
    GpSolidFill* brush = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test carries on with its own
    // checks.
    ASSERT_EQ(GdipCreateSolidFill(kArgbRed, &brush), Ok);
    EXPECT_EQ(GdipFillRectangle(graphics, brush, x, y, w, h), Ok);
    GdipDeleteBrush(brush);
}

// A 32-bit DIB section on a memory device context, for surfaces on a caller's device context.
class MemoryDc {
public:
    MemoryDc(int32_t width, int32_t height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, with row 0 first in memory.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        // A new DIB section starts zeroed, which reads as black, so it is painted white to match
        // the background the tests expect around the red.
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryDc() {
        // The bitmap must leave the device context before it is deleted, because GDI does not
        // delete a bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The destructor deletes both handles, so a copy would delete them a second time.
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    // The device pixel, whatever the window origin.
    COLORREF Pixel(int32_t x, int32_t y) const {
        // GetPixel takes logical coordinates, so the window origin is added back. With origin (10,
        // 20), device pixel (2, 2) is asked for as logical (12, 22).
        POINT origin{};
        GetWindowOrgEx(dc, &origin);
        return GetPixel(dc, x + origin.x, y + origin.y);
    }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

}  // namespace

TEST(GdiplusSurfaceBitmap, DepthAlphaAndSidesByType) {
    struct Case {
        int32_t type;
        int32_t bits;
        bool alpha;
        // True where the surface draws on a GDI+ bitmap; the row is then not compared with the GDI
        // surface.
        bool bitmapTarget;
    };
    // The memory-bitmap types answer as the GDI bitmap surface does (checked below too).
    const Case cases[] = {
        {1, 24, false, false}, {2, 32, false, false}, {3, 24, false, false},
        {4, 32, true, true},   {5, 24, true, true},   {7, 24, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GdiplusCanvas canvas(30, 20, c.type);
        CSurfaceGdiPlusBitmap* s = canvas.surface;
        EXPECT_EQ(s->nGetBitsPerPixel(), c.bits);
        EXPECT_EQ(s->bHasAlpha(), c.alpha);
        EXPECT_EQ(s->bIsBitmapTarget(), c.bitmapTarget);
        EXPECT_EQ(s->nGetKind(), c.type);
        EXPECT_EQ(s->nGetDpi(), 96);
        // Both side interfaces must lead back to the same surface object, whichever one a caller
        // holds.
        EXPECT_EQ(static_cast<IDrawSurface*>(s)->pGetGdiPlusSide()->pGetSurface(), s);
        EXPECT_EQ(static_cast<IDrawSurface*>(s)->pGetDcSide()->pGetSurface(), s);
        ASSERT_NE(canvas.pGraphics(), nullptr);
        SIZE size{};
        s->GetPixelSize(&size);
        EXPECT_EQ(size.cx, 30);
        EXPECT_EQ(size.cy, 20);
        EXPECT_EQ(s->pGetGdiplusBitmap() != nullptr, c.bitmapTarget);
        // Types 2 and 3 expose their pixel memory; 1 and 7 are memory bitmaps too but return null
        // here, as do the GDI+ types 4 and 5.
        EXPECT_EQ(s->pGetBits() != nullptr, c.type == 2 || c.type == 3);
        if (!c.bitmapTarget) {
            const SIZE gdiSize{30, 20};
            CSurfaceGdiBitmap* gdi = new CSurfaceGdiBitmap(nullptr, &gdiSize, c.type);
            EXPECT_EQ(s->nGetBitsPerPixel(), gdi->nGetBitsPerPixel());
            EXPECT_EQ(s->bHasAlpha(), gdi->bHasAlpha());
            gdi->Release();
        }
    }
}

TEST(GdiplusSurfaceBitmap, GraphicsOnTheMemoryBitmapDrawsWhatGdiReads) {
    GdiplusCanvas canvas(10, 10, 2);
    FillRed(canvas.pGraphics(), 2, 3, 4, 5);
    // GDI+ may still hold batched drawing, so it is flushed before GDI reads the bitmap.
    GdipFlush(canvas.pGraphics(), FlushIntentionSync);
    HDC dc = canvas.surface->hGetDC();
    // The fill at (2, 3) sized 4 by 5 covers x 2 to 5 and y 3 to 7. (5, 7) is its last pixel; (6,
    // 3) and (2, 8) are the first ones outside.
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 7), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 2, 8), RGB(255, 255, 255));
}

TEST(GdiplusSurfaceBitmap, GdiDrawsThroughTheHeldDeviceContext) {
    GdiplusCanvas canvas(10, 10, 4);
    CSurfaceGdiPlusBitmap* s = canvas.surface;
    // A type 4 surface has no GDI bitmap to hand over and no direct pixel memory.
    EXPECT_EQ(s->hDetachBitmap(), nullptr);
    EXPECT_EQ(s->pGetBits(), nullptr);
    HDC dc = s->hGetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(s->hGetDC(), dc);  // held: the same one until given back
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // FillRect leaves out the right and bottom edges, so this paints 1 to 3 both ways and (4, 4)
    // stays white.
    const RECT area{1, 1, 4, 4};
    FillRect(dc, &area, red);
    DeleteObject(red);
    s->ReleaseDC(dc);
    // The mask drops the alpha byte, since GDI fills do not maintain alpha. The untouched pixel at
    // (4, 4) is compared whole.
    EXPECT_EQ(canvas.Pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(4, 4), kArgbWhite);
    // GDI+ draws again once the device context is back.
    FillRed(canvas.pGraphics(), 6, 6, 2, 2);
    EXPECT_EQ(canvas.Pixel(6, 6), kArgbRed);
}

TEST(GdiplusSurfaceBitmap, ScaleAppliesBeyondTheToleranceAndSurvivesRecreation) {
    GdiplusCanvas canvas(20, 20, 4);
    CSurfaceGdiPlusBitmap* s = canvas.surface;
    // A change of one millionth falls within the tolerance, so the scale stays exactly 1.0.
    s->SetScale(1.000001);
    EXPECT_EQ(s->dGetScale(), 1.0);
    s->SetScale(2.0);
    EXPECT_EQ(s->dGetScale(), 2.0);
    // At scale 2 the 3 by 3 square covers device pixels 0 to 5, which makes (5, 5) red and leaves
    // (6, 6) alone.
    FillRed(canvas.pGraphics(), 0, 0, 3, 3);
    EXPECT_EQ(canvas.Pixel(5, 5), kArgbRed);
    EXPECT_EQ(canvas.Pixel(6, 6), kArgbWhite);

    ASSERT_TRUE(s->bRecreateBitmap());
    SIZE size{};
    s->GetPixelSize(&size);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 20);
    EXPECT_EQ(s->nGetBitsPerPixel(), 32);
    EXPECT_EQ(canvas.Pixel(5, 5), 0u);  // the pixels are not copied
    // The graphics is asked for again after the recreation. Reaching (5, 5) once more shows that
    // the scale of 2 carried over, and the unpainted pixel is now transparent zero instead of
    // white.
    FillRed(canvas.pGraphics(), 0, 0, 3, 3);
    EXPECT_EQ(canvas.Pixel(5, 5), kArgbRed);
    EXPECT_EQ(canvas.Pixel(6, 6), 0u);
}

TEST(GdiplusSurfaceBitmap, RecreationNeedsAGdiplusBitmap) {
    GdiplusCanvas memory(10, 10, 2);
    EXPECT_FALSE(memory.surface->bRecreateBitmap());
    GdiplusCanvas rgb(10, 10, 5);
    ASSERT_TRUE(rgb.surface->bRecreateBitmap());
    EXPECT_EQ(rgb.surface->nGetBitsPerPixel(), 24);
}

TEST(GdiplusSurfaceBitmap, BadSizesGiveASurfaceWithoutBitmapOrGraphics) {
    const SIZE sizes[] = {{0, 10}, {10, -1}};
    for (const SIZE& size : sizes) {
        CSurfaceGdiPlusBitmap* s = new CSurfaceGdiPlusBitmap(nullptr, &size, 4);
        // Starting from -5 shows that the zeros are written by the call and are not left over.
        SIZE out{-5, -5};
        s->GetPixelSize(&out);
        EXPECT_EQ(out.cx, 0);
        EXPECT_EQ(out.cy, 0);
        // The depth follows from the type, so it is reported even without a bitmap.
        EXPECT_EQ(s->nGetBitsPerPixel(), 32);
        EXPECT_EQ(s->pGetGraphics(), nullptr);
        EXPECT_EQ(s->hGetDC(), nullptr);
        EXPECT_FALSE(s->bRecreateBitmap());
        EXPECT_EQ(s->pSnapshotImage(), nullptr);
        const CDrawBrush brush;
        HRGN region = CreateRectRgn(0, 0, 5, 5);
        s->FillRegion(region, &brush);  // nothing to fill: no crash
        DeleteObject(region);
        s->Release();
    }
}

TEST(GdiplusSurfaceBitmap, FillRegionPaintsTheRegionWithTheDescriptor) {
    GdiplusCanvas canvas(20, 20, 4);
    const ColourValue red{RGB(255, 0, 0)};
    const CDrawBrush brush(&red);
    // Region edges exclude right and bottom: x 2 to 7 and y 2 to 5 are painted.
    HRGN region = CreateRectRgn(2, 2, 8, 6);
    canvas.surface->FillRegion(region, &brush);
    // A null region paints nothing; had it filled the whole surface, the white checks below would
    // fail.
    canvas.surface->FillRegion(nullptr, &brush);
    DeleteObject(region);
    EXPECT_EQ(canvas.Pixel(2, 2), kArgbRed);
    EXPECT_EQ(canvas.Pixel(7, 5), kArgbRed);
    EXPECT_EQ(canvas.Pixel(8, 5), kArgbWhite);
    EXPECT_EQ(canvas.Pixel(7, 6), kArgbWhite);
    // Set to another mode first, so that None can come only from the graphics itself.
    SmoothingMode mode = SmoothingModeAntiAlias;
    GdipGetSmoothingMode(canvas.pGraphics(), &mode);
    EXPECT_EQ(mode, SmoothingModeNone);
}

TEST(GdiplusSurfaceDc, DescribesTheDeviceContextAndDrawsOnIt) {
    MemoryDc target(16, 16);
    CSurfaceDcGdiPlus* s = new CSurfaceDcGdiPlus(nullptr, target.dc, false);
    EXPECT_EQ(s->nGetKind(), 0);
    EXPECT_FALSE(s->bIsBitmapTarget());
    EXPECT_TRUE(s->bHasAlpha());
    EXPECT_EQ(s->nGetDpi(), GetDeviceCaps(target.dc, LOGPIXELSY));
    EXPECT_EQ(s->pSnapshotImage(), nullptr);
    EXPECT_EQ(s->hGetDC(), target.dc);
    CGraphicsHolder* holder = s->pGetGraphics();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(s->pGetGraphics(), holder);  // made once
    FillRed(static_cast<GpGraphics*>(holder->hGraphics), 3, 3, 2, 2);
    GdipFlush(static_cast<GpGraphics*>(holder->hGraphics), FlushIntentionSync);
    EXPECT_EQ(target.Pixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255));

    // Taking the device context away also takes away the graphics, and the resolution drops to 0.
    s->SetDc(nullptr, false);
    EXPECT_EQ(s->pGetGraphics(), nullptr);
    EXPECT_EQ(s->nGetDpi(), 0);
    s->Release();
}

TEST(GdiplusSurfaceDc, GraphicsStartsWithoutTheWindowOriginUnlessKept) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // A new target for each pass keeps the first pass's pixels and window origin out of the
        // second.
        MemoryDc target(40, 40);
        SetWindowOrgEx(target.dc, 10, 20, nullptr);
        CSurfaceDcGdiPlus* s = new CSurfaceDcGdiPlus(nullptr, target.dc, keep);
        CGraphicsHolder* holder = s->pGetGraphics();
        ASSERT_NE(holder, nullptr);
        POINT origin{};
        // Making the graphics must leave the caller's window origin as it was, in both modes.
        GetWindowOrgEx(target.dc, &origin);
        EXPECT_EQ(origin.x, 10);
        EXPECT_EQ(origin.y, 20);
        auto* graphics = static_cast<GpGraphics*>(holder->hGraphics);
        FillRed(graphics, 12, 22, 1, 1);
        GdipFlush(graphics, FlushIntentionSync);
        // Without the origin, GDI+ (12, 22) is device (12, 22); with it, device (2, 2).
        EXPECT_EQ(target.Pixel(12, 22), keep ? RGB(255, 255, 255) : RGB(255, 0, 0));
        EXPECT_EQ(target.Pixel(2, 2), keep ? RGB(255, 0, 0) : RGB(255, 255, 255));
        // The surface goes before the target's destructor deletes the device context its graphics
        // draws on.
        s->Release();
    }
}

TEST(GdiplusSurfaceDc, BoundToAnImageDrawsOnTheImage) {
    // No canvas is made here, and the direct GdipCreateBitmapFromScan0 call needs GDI+ running.
    ASSERT_TRUE(bStartGdiplusOnce());
    GpBitmap* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat32bppARGB, nullptr, &image), Ok);
    CSurfaceDcGdiPlus* s = new CSurfaceDcGdiPlus(nullptr, nullptr, false);
    // With neither a device context nor an image there is nothing to draw on; binding the image
    // then turns the surface into kind 4.
    EXPECT_EQ(s->pGetGraphics(), nullptr);
    s->BindImage(image);
    EXPECT_EQ(s->nGetKind(), 4);
    EXPECT_TRUE(s->bIsBitmapTarget());
    ASSERT_NE(s->pGetGraphics(), nullptr);
    FillRed(static_cast<GpGraphics*>(s->pGetGraphics()->hGraphics), 1, 1, 2, 2);
    s->Release();  // deletes the graphics, never the image
    ARGB colour = 0;
    // The image is read after the surface is gone, which proves that it outlives it. The fill
    // covers 1 to 2 both ways, so (2, 2) is its last pixel.
    EXPECT_EQ(GdipBitmapGetPixel(image, 2, 2, &colour), Ok);
    EXPECT_EQ(colour, kArgbRed);
    GdipDisposeImage(image);
}

TEST(GdiplusSurfaceRuntime, StartsOnceStopsAndFailsCleanlyWithoutTheLibrary) {
    ASSERT_TRUE(bStartGdiplusOnce());
    EXPECT_TRUE(bStartGdiplusOnce());
    // One stop ends GDI+ despite the two starts, because the one-time start is not counted.
    StopGdiplusOnce();
    StopGdiplusOnce();  // a second stop has nothing to do
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(kArgbRed, &brush), GdiplusNotInitialized);

    // The library is made missing while GDI+ is stopped; a start that was already running would
    // simply report success.
    QxSetLibraryMissing(u"gdiplus.dll", TRUE);
    EXPECT_FALSE(bStartGdiplusOnce());
    {
        GdiplusCanvas canvas(10, 10, 4);  // a surface without GDI+ stays a usable object
        EXPECT_EQ(canvas.pGraphics(), nullptr);
        EXPECT_EQ(canvas.surface->pGetGdiplusBitmap(), nullptr);
        EXPECT_EQ(canvas.surface->hGetDC(), nullptr);
        // Type 2 rests on a GDI memory bitmap, so it loses its graphics but keeps its device
        // context.
        GdiplusCanvas memory(10, 10, 2);
        EXPECT_EQ(memory.pGraphics(), nullptr);
        EXPECT_NE(memory.surface->hGetDC(), nullptr);  // GDI still draws
    }
    QxSetLibraryMissing(u"gdiplus.dll", FALSE);
    EXPECT_FALSE(bStartGdiplusOnce());  // the failure is kept until the next stop
    StopGdiplusOnce();
    EXPECT_FALSE(bStartGdiplusOnce());  // a missing library is never loaded again
    StopGdiplusOnce();
    // Two failures are remembered: the stop above clears the start's own result, and this clears
    // the loader's. The start below succeeds only after both.
    ForgetGdiplusLoadFailure();
    ASSERT_TRUE(bStartGdiplusOnce());
    EXPECT_EQ(GdipCreateSolidFill(kArgbRed, &brush), Ok);
    GdipDeleteBrush(brush);
}
