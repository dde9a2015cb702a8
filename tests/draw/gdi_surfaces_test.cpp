// GDI surfaces (device-context and memory-bitmap), and the GDI objects and flags made from the
// drawing descriptors: pens, brushes, clip modes, DrawText flags and point lists.
#include <gtest/gtest.h>

#include "draw/picture.h"

#include <cstddef>

#include "draw/gdi/clip_mode.h"
#include "draw/gdi/draw_text_flags.h"
#include "draw/gdi/gdi_brush.h"
#include "draw/gdi/gdi_pen.h"
#include "draw/gdi/gdi_point_list.h"
#include "draw/gdi/surface_dc.h"
#include "draw/model/text_format.h"
#include "gdi_canvas.h"
#include "platform/win32/draw_text.h"

namespace {

using namespace qx_test;

// Walks one 7 by 5 bitmap surface per type through its queries, a detach and reattach, a snapshot
// and the final release. Types 0 and 9 share the same expectations, so 9 shows what a type outside
// 0 to 3 gives: a reported depth of 24 over a bitmap in the screen's format, without pixel access.
TEST(GdiSurfaceBitmap, TypesGiveTheirDepths) {
    const struct {
        int32_t type;
        // Kept apart from bitmapBits because the two can differ: type 3 reports 24 even when the
        // bitmap beneath it has the screen's 32 bits.
        int32_t reportedBits;
        int32_t bitmapBits;  // 0: the screen's
        bool hasPixels;
    } cases[] = {
        {1, 24, 24, false}, {2, 32, 32, true}, {3, 24, 0, true},
        {0, 24, 0, false},  {9, 24, 0, false},
    };
    HDC screen = GetDC(nullptr);
    // BITSPIXEL counts bits per plane, so the product with PLANES is the full depth to compare
    // with bmBitsPixel.
    const int screenBits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const SIZE size{7, 5};
        auto* surface = new CSurfaceGdiBitmap(nullptr, &size, c.type);
        EXPECT_EQ(surface->nGetBitsPerPixel(), c.reportedBits);
        EXPECT_FALSE(surface->bHasAlpha());
        // A fixed 96, expected whatever resolution the display reports; a device-context surface
        // takes LOGPIXELSY instead.
        EXPECT_EQ(surface->nGetDpi(), 96);
        SIZE pixels{};
        surface->GetPixelSize(&pixels);
        EXPECT_EQ(pixels.cx, 7);
        EXPECT_EQ(pixels.cy, 5);
        ISurfaceDc* side = surface->pGetDcSide();
        // The device-context side is the surface object itself seen through another interface. The
        // pointer is borrowed: it is not released here, and the last Release() still finds a count
        // of 1.
        ASSERT_EQ(side, static_cast<ISurfaceDc*>(surface));
        EXPECT_EQ(side->pGetSurface(), surface);
        ASSERT_NE(side->hGetDC(), nullptr);
        EXPECT_EQ(side->hGetTargetDC(), side->hGetDC());
        if (c.type == 3 && screenBits != 32) {
            // Only 32-bit pixels are handed out.
        } else {
            EXPECT_EQ(side->pGetBits() != nullptr, c.hasPixels);
        }

        // Detaching selects the bitmap out of the device context but hands over no ownership: the
        // handle is not deleted here, and the reattach below puts the same one back.
        HBITMAP bitmap = side->hDetachBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_NE(GetCurrentObject(side->hGetDC(), OBJ_BITMAP), bitmap);
        BITMAP info{};
        ASSERT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
        EXPECT_EQ(info.bmBitsPixel, c.bitmapBits != 0 ? c.bitmapBits : screenBits);
        side->ReattachBitmap();
        EXPECT_EQ(GetCurrentObject(side->hGetDC(), OBJ_BITMAP), bitmap);
        // The snapshot is a raster copy: 32 bits for the alpha type, 24 for the others.
        CPicture* snapshot = surface->pSnapshotImage();
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->nGetWidth(), 7);
        EXPECT_EQ(snapshot->nGetBitsPerPixel(0), c.type == 2 ? 32 : 24);
        // The snapshot is a separate object owned by the caller. Releasing it leaves the surface's
        // own count at 1, as the next check shows.
        snapshot->Release();
        EXPECT_EQ(surface->Release(), 1);
    }
}

// bGetAlphaFlag() and bHasAlpha() are not interchangeable: for type 2 the flag is true, while
// bHasAlpha() is false for every type in the table above.
TEST(GdiSurfaceBitmap, AlphaFlagOnlyForType2) {
    const SIZE size{2, 2};
    auto* alpha = new CSurfaceGdiBitmap(nullptr, &size, 2);
    auto* plain = new CSurfaceGdiBitmap(nullptr, &size, 1);
    EXPECT_TRUE(alpha->bGetAlphaFlag());
    EXPECT_FALSE(plain->bGetAlphaFlag());
    alpha->Release();
    plain->Release();
}

// A zero or negative side does not make construction fail. The surface exists without a device
// context or bitmap, so its methods, and a context attached to it, have to cope with null handles.
TEST(GdiSurfaceBitmap, BadSizesLeaveASurfaceThatDrawsNothing) {
    for (const SIZE size : {SIZE{0, 10}, SIZE{10, 0}, SIZE{-5, 10}, SIZE{10, -1}}) {
        auto* surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
        EXPECT_EQ(surface->hGetDC(), nullptr);
        EXPECT_EQ(surface->pGetBits(), nullptr);
        EXPECT_EQ(surface->hDetachBitmap(), nullptr);
        // After a detach that returned null there is nothing to select back, and the call must
        // simply return.
        surface->ReattachBitmap();
        auto* context = new TestContext<>();
        // Attaching succeeds even without a device context, so true here does not mean that
        // drawing will have an effect. The two drawing calls below have no result to check and
        // need only return; reading a pixel reports the failure through its false result.
        EXPECT_TRUE(context->bAttachSurface(surface));
        const CDrawPen pen = SolidPen(kRed);
        const POINT a{0, 0};
        const POINT b{5, 5};
        context->DrawLineSegment(&pen, &a, &b);
        context->PlotPixel(&pen, &a);
        PackedColour colour{1, 2, 3, 4};
        EXPECT_FALSE(context->bReadPixel(&a, &colour));
        context->Release();
        surface->Release();
    }
    // A null size pointer ends in the same empty state as a bad size.
    auto* none = new CSurfaceGdiBitmap(nullptr, nullptr, 2);
    EXPECT_EQ(none->hGetDC(), nullptr);
    none->Release();
}

TEST(GdiSurfaceBitmap, ScaleChangesOnlyBeyondTheTolerance) {
    const SIZE size{4, 4};
    auto* surface = new CSurfaceGdiBitmap(nullptr, &size, 2);
    EXPECT_EQ(surface->dGetScale(), 1.0);
    EXPECT_EQ(surface->dGetDeviceScale(), 1.0);
    // The change of 0.000005 is within the tolerance, so neither the stored scale nor the world
    // transform moves: dGetScale() stays at exactly 1.0, not 1.000005. The step to 2.0 updates
    // both.
    surface->SetScale(1.000005);
    EXPECT_EQ(surface->dGetScale(), 1.0);
    XFORM transform{};
    GetWorldTransform(surface->hGetDC(), &transform);
    EXPECT_EQ(transform.eM11, 1.0f);
    surface->SetScale(2.0);
    EXPECT_EQ(surface->dGetScale(), 2.0);
    GetWorldTransform(surface->hGetDC(), &transform);
    EXPECT_EQ(transform.eM11, 2.0f);
    EXPECT_EQ(transform.eM22, 2.0f);
    EXPECT_EQ(transform.eM12, 0.0f);
    surface->Release();
}

TEST(GdiSurfaceDc, SizeAndDepthComeFromTheDeviceContext) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    auto* surface = new CSurfaceDc(nullptr, screen);
    SIZE size{};
    surface->GetPixelSize(&size);
    EXPECT_EQ(size.cx, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(size.cy, GetDeviceCaps(screen, VERTRES));
    // Compared with BITSPIXEL alone, without the planes factor used for the bitmap surfaces.
    EXPECT_EQ(surface->nGetBitsPerPixel(), GetDeviceCaps(screen, BITSPIXEL));
    EXPECT_EQ(surface->nGetDpi(), GetDeviceCaps(screen, LOGPIXELSY));
    ISurfaceDc* side = surface->pGetDcSide();
    EXPECT_EQ(side->hGetDC(), screen);
    EXPECT_EQ(side->hGetTargetDC(), screen);
    // The surface wraps a device context it did not create and has no bitmap of its own to hand
    // out, so both the detach and the pixel pointer give null.
    EXPECT_EQ(side->hDetachBitmap(), nullptr);
    EXPECT_EQ(side->pGetBits(), nullptr);
    side->ReleaseDC(screen);  // the caller's device context stays
    EXPECT_NE(GetDeviceCaps(screen, HORZRES), 0);
    EXPECT_FALSE(surface->bHasAlpha());
    EXPECT_EQ(surface->pSnapshotImage(), nullptr);
    EXPECT_EQ(surface->pGetGdiPlusSide(), nullptr);
    EXPECT_EQ(surface->pGetD2DSide(), nullptr);

    // Another device context: its own size.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 3);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The device context can be swapped during the surface's life, and later queries use the new
    // one. Passed with false here, it still belongs to the caller, who deletes it below after the
    // surface is gone.
    surface->SetDc(memory, false);
    EXPECT_EQ(surface->hGetDC(), memory);
    surface->GetPixelSize(&size);
    // HORZRES describes the device and not the selected bitmap, so the expected width is not the
    // bitmap's 3.
    EXPECT_EQ(size.cx, GetDeviceCaps(memory, HORZRES));
    EXPECT_EQ(surface->Release(), 1);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(GdiSurfaceDc, WithoutADeviceContextTheSizeIsNotKnown) {
    auto* surface = new CSurfaceDc(nullptr, nullptr);
    SIZE size{};
    surface->GetPixelSize(&size);
    // With no device to ask, -1 marks an unknown size, while the resolution falls back to 96.
    EXPECT_EQ(size.cx, -1);
    EXPECT_EQ(size.cy, -1);
    EXPECT_EQ(surface->nGetDpi(), 96);
    surface->SetScale(3.0);  // nothing to scale
    EXPECT_EQ(surface->dGetScale(), 1.0);
    // AddRef() returns the count after adding, Release() the count before dropping: 2, then 2,
    // then 1. A Release() that returns 1 has therefore given up the last reference, which is what
    // the other tests check.
    EXPECT_EQ(surface->AddRef(), 2);
    EXPECT_EQ(surface->Release(), 2);
    EXPECT_EQ(surface->Release(), 1);
}

// ---- Pens

struct PenFacts {
    DWORD type;  // OBJ_PEN or OBJ_EXTPEN
    DWORD style;
};

// The object type has to be read first, because GDI fills a LOGPEN for one kind and an EXTLOGPEN
// for the other. The fixed EXTLOGPEN has room for a single dash entry, which is enough here since
// custom dashes become plain solid pens.
PenFacts FactsOf(HPEN pen) {
    PenFacts facts{GetObjectType(pen), 0};
    if (facts.type == OBJ_EXTPEN) {
        EXTLOGPEN ext{};
        GetObjectW(pen, sizeof(ext), &ext);
        facts.style = ext.elpPenStyle;
    } else {
        LOGPEN log{};
        GetObjectW(pen, sizeof(log), &log);
        facts.style = log.lopnStyle;
    }
    return facts;
}

// Styles are compared whole, so a stray bit fails the case. PS_SOLID, PS_ENDCAP_ROUND and
// PS_JOIN_ROUND are all zero: cap 0 and join 2 therefore add no bits to a geometric pen, and rows
// with join 2 name no join.
TEST(GdiSurfacePens, CosmeticOrGeometricByWidthStyleCapAndJoin) {
    HDC dc = CreateCompatibleDC(nullptr);
    const struct {
        int32_t style;
        int32_t width;
        // In geometric pens 0 gives round, 1 square and 4 flat. A LOGPEN cannot hold a cap, so the
        // dotted pen of width 1 loses its cap 1, while the solid pen of width 3 becomes geometric
        // to keep it.
        int32_t endCap;
        int32_t join;
        DWORD type;
        DWORD gdiStyle;
    } cases[] = {
        // Width 1 with join 2: CreatePen whatever the dashes.
        {CDrawPen::kSolid, 1, 0, 2, OBJ_PEN, PS_SOLID},
        {CDrawPen::kDash, 1, 0, 2, OBJ_PEN, PS_DASH},
        {CDrawPen::kDot, 1, 1, 2, OBJ_PEN, PS_DOT},
        // The default join 3: geometric, mitred.
        {CDrawPen::kSolid, 1, 0, 3, OBJ_EXTPEN, PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER},
        // Dashed and wide: geometric whatever the join.
        {CDrawPen::kDash, 3, 0, 2, OBJ_EXTPEN, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_ROUND},
        {CDrawPen::kDash, 3, 4, 1, OBJ_EXTPEN,
         PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_BEVEL},
        // Solid, wide, no cap: cosmetic with join 2, bevelled with join 1.
        {CDrawPen::kSolid, 3, 0, 2, OBJ_PEN, PS_SOLID},
        {CDrawPen::kSolid, 3, 0, 1, OBJ_EXTPEN, PS_GEOMETRIC | PS_SOLID | PS_JOIN_BEVEL},
        {CDrawPen::kSolid, 3, 1, 2, OBJ_EXTPEN, PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE},
        // Custom dashes draw solid; PS_ALTERNATE is never geometric.
        {CDrawPen::kCustomDashes, 1, 0, 2, OBJ_PEN, PS_SOLID},
        {CDrawPen::kAlternate, 1, 0, 2, OBJ_EXTPEN, PS_ALTERNATE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width << " cap "
                                        << c.endCap << " join " << c.join);
        CDrawPen pen = SolidPen(kRed, c.width);
        pen.nStyle = c.style;
        pen.nEndCap = c.endCap;
        pen.nLineJoin = c.join;
        HPEN gdiPen = hCreateGdiPen(&pen, dc);
        ASSERT_NE(gdiPen, nullptr);
        const PenFacts facts = FactsOf(gdiPen);
        EXPECT_EQ(facts.type, c.type);
        EXPECT_EQ(facts.style, c.gdiStyle);
        // A created pen belongs to the caller.
        DeleteObject(gdiPen);
    }
    DeleteDC(dc);
}

TEST(GdiSurfacePens, ScaledTransformMakesThinPensGeometric) {
    HDC dc = CreateCompatibleDC(nullptr);
    // SetWorldTransform fails unless the device context is in advanced mode, so this has to come
    // first.
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM twice{2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f};
    SetWorldTransform(dc, &twice);
    CDrawPen pen = SolidPen(kRed, 1);
    pen.nStyle = CDrawPen::kDash;
    HPEN gdiPen = hCreateGdiPen(&pen, dc);
    EXPECT_EQ(FactsOf(gdiPen).type, static_cast<DWORD>(OBJ_EXTPEN));
    DeleteObject(gdiPen);
    DeleteDC(dc);
}

TEST(GdiSurfacePens, ShortRecordTakesTheMitreJoin) {
    CDrawPen pen = SolidPen(kRed, 1);
    pen.nLineJoin = 2;
    // The stated size ends just before nLineJoin, so the 2 stored there must be ignored and the
    // default mitre join used. Had the 2 been honoured, this pen of width 1 would have come out as
    // a plain OBJ_PEN.
    pen.nSize = static_cast<int32_t>(offsetof(CDrawPen, nLineJoin));
    HPEN gdiPen = hCreateGdiPen(&pen, nullptr);
    const PenFacts facts = FactsOf(gdiPen);
    EXPECT_EQ(facts.type, static_cast<DWORD>(OBJ_EXTPEN));
    EXPECT_EQ(facts.style & PS_JOIN_MASK, static_cast<DWORD>(PS_JOIN_MITER));
    DeleteObject(gdiPen);
}

// No colour, zero width, the empty style and a null descriptor all give the stock null pen rather
// than a null handle, so the result can always be selected. Deleting a stock object does no harm,
// so callers need not tell it from a created pen.
TEST(GdiSurfacePens, NothingToStrokeGivesTheNullPen) {
    HPEN nullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    CDrawPen none = SolidPen(kRed);
    none.colour = ColourValue{kColourNone};
    CDrawPen thin = SolidPen(kRed, 0);
    CDrawPen styleNone = SolidPen(kRed);
    styleNone.nStyle = CDrawPen::kNone;
    EXPECT_EQ(hCreateGdiPen(&none, nullptr), nullPen);
    EXPECT_EQ(hCreateGdiPen(&thin, nullptr), nullPen);
    EXPECT_EQ(hCreateGdiPen(&styleNone, nullptr), nullPen);
    EXPECT_EQ(hCreateGdiPen(nullptr, nullptr), nullPen);
}

TEST(GdiSurfacePens, DashedPensLeaveTheBackgroundTransparent) {
    HDC dc = CreateCompatibleDC(nullptr);
    CDrawPen pen = SolidPen(kRed);
    // Creating a pen can change the device context as a side effect. OPAQUE is set beforehand to
    // make that visible: the solid pen leaves it, and the dotted one switches to TRANSPARENT so
    // that the gaps are not filled with the background colour.
    SetBkMode(dc, OPAQUE);
    DeleteObject(hCreateGdiPen(&pen, dc));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    pen.nStyle = CDrawPen::kDot;
    DeleteObject(hCreateGdiPen(&pen, dc));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    DeleteDC(dc);
}

// ---- Brushes

TEST(GdiSurfaceBrushes, KindsAndHatches) {
    HDC dc = CreateCompatibleDC(nullptr);
    CDrawBrush solid = SolidBrush(kBlue);
    SetBkMode(dc, OPAQUE);
    HBRUSH brush = hCreateGdiBrush(&solid, dc);
    LOGBRUSH log{};
    GetObjectW(brush, sizeof(log), &log);
    EXPECT_EQ(log.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(log.lbColor, kBlue);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);  // a solid brush leaves it
    DeleteObject(brush);

    // Pairs of descriptor value and GDI hatch. The numbering differs, so values cannot be passed
    // straight through: 0 must become HS_BDIAGONAL, whereas GDI's own 0 is HS_HORIZONTAL. Values
    // outside 0 to 5, here 6 and -1, fall back to horizontal.
    const int32_t hatches[][2] = {{0, HS_BDIAGONAL},  {1, HS_FDIAGONAL},  {2, HS_CROSS},
                                  {3, HS_DIAGCROSS},  {4, HS_HORIZONTAL}, {5, HS_VERTICAL},
                                  {6, HS_HORIZONTAL}, {-1, HS_HORIZONTAL}};
    for (const auto& h : hatches) {
        CDrawBrush hatched = SolidBrush(kBlue);
        hatched.nKind = CDrawBrush::kHatched;
        hatched.nHatch = h[0];
        brush = hCreateGdiBrush(&hatched, dc);
        GetObjectW(brush, sizeof(log), &log);
        EXPECT_EQ(log.lbStyle, static_cast<UINT>(BS_HATCHED)) << h[0];
        EXPECT_EQ(log.lbHatch, static_cast<ULONG_PTR>(h[1])) << h[0];
        DeleteObject(brush);
    }
    // The solid brush left the mode OPAQUE, so this change comes from the hatched brushes; it
    // keeps the space between hatch lines unpainted.
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

    // Two different empty results: kind none or a colour meaning none gives the selectable stock
    // brush, while an unknown kind or a null descriptor gives a null handle that callers must
    // check. Pens differ here, as a null pen descriptor yields the stock pen.
    HBRUSH nullBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    CDrawBrush none = SolidBrush(kBlue);
    none.nKind = CDrawBrush::kNone;
    EXPECT_EQ(hCreateGdiBrush(&none, dc), nullBrush);
    CDrawBrush transparent = SolidBrush(kBlue);
    transparent.colour = ColourValue{kColourNoneAllBits};
    EXPECT_EQ(hCreateGdiBrush(&transparent, dc), nullBrush);
    CDrawBrush unknown = SolidBrush(kBlue);
    unknown.nKind = 2;
    EXPECT_EQ(hCreateGdiBrush(&unknown, dc), nullptr);
    EXPECT_EQ(hCreateGdiBrush(nullptr, dc), nullptr);
    DeleteDC(dc);
}

// ---- Clip modes, DrawText flags, point lists

TEST(GdiSurfaceFlags, ClipModesToRegionCombinations) {
    // 0 and 2 both intersect with the current clip and 1 subtracts from it; 3 and the out-of-range
    // -1 replace it.
    EXPECT_EQ(nClipModeToRegionMode(0), RGN_AND);
    EXPECT_EQ(nClipModeToRegionMode(1), RGN_DIFF);
    EXPECT_EQ(nClipModeToRegionMode(2), RGN_AND);
    EXPECT_EQ(nClipModeToRegionMode(3), RGN_COPY);
    EXPECT_EQ(nClipModeToRegionMode(-1), RGN_COPY);
}

TEST(GdiSurfaceFlags, DrawTextFlagsFromTheFormat) {
    CTextFormat format(0, 0);
    format.nNoPrefix = 0;
    // DT_LEFT and DT_TOP are zero, so this expects no bits at all: the constructor's defaults add
    // neither DT_SINGLELINE nor DT_NOCLIP. DT_NOPREFIX stays out because the field was cleared
    // above.
    EXPECT_EQ(nDrawTextFlags(&format, false), static_cast<uint32_t>(DT_LEFT));

    format = CTextFormat(1, 1);
    format.nMultiLine = 0;
    format.nClip = 0;
    format.nRightToLeft = 1;
    format.nEllipsis = CTextFormat::kEllipsisEnd;
    format.nNoPrefix = 1;
    // Passing true does not remove DT_VCENTER here, because the format is single-line, the one
    // case in which DrawText honours that flag. Clearing nMultiLine and nClip is what adds
    // DT_SINGLELINE and DT_NOCLIP.
    EXPECT_EQ(nDrawTextFlags(&format, true),
              static_cast<uint32_t>(DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_RTLREADING |
                                    DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX));

    // Several lines: vertical centring dropped only when asked.
    format = CTextFormat(2, 1);
    format.nMultiLine = 1;
    format.nWordWrap = 1;
    format.nNoPrefix = 0;
    format.nEllipsis = CTextFormat::kEllipsisWord;
    EXPECT_EQ(nDrawTextFlags(&format, false),
              static_cast<uint32_t>(DT_RIGHT | DT_VCENTER | DT_WORD_ELLIPSIS | DT_WORDBREAK));
    EXPECT_EQ(nDrawTextFlags(&format, true),
              static_cast<uint32_t>(DT_RIGHT | DT_WORD_ELLIPSIS | DT_WORDBREAK));

    format = CTextFormat(0, 2);
    format.nNoPrefix = 0;
    format.nEllipsis = CTextFormat::kEllipsisPath;
    EXPECT_EQ(nDrawTextFlags(&format, false), static_cast<uint32_t>(DT_BOTTOM | DT_PATH_ELLIPSIS));
    format.nEllipsis = CTextFormat::kEllipsisCut;  // adds nothing
    EXPECT_EQ(nDrawTextFlags(&format, false), static_cast<uint32_t>(DT_BOTTOM));

    // A record without the prefix field never processes prefixes.
    format = CTextFormat(0, 0);
    format.nNoPrefix = 0;
    // The size stops short of nNoPrefix, so its 0, which would allow prefixes, is not read and
    // DT_NOPREFIX is set.
    format.nSize = static_cast<int32_t>(offsetof(CTextFormat, nNoPrefix));
    EXPECT_NE(nDrawTextFlags(&format, false) & DT_NOPREFIX, 0u);
}

TEST(GdiSurfaceFlags, PointListsMoveByTheOriginAndSpillToTheHeap) {
    POINT points[65];
    for (int i = 0; i < 65; ++i)
        points[i] = POINT{i, 2 * i};
    // 64 points are the most that fit in the list's inline storage; the 65 used below go to the
    // heap. A null origin leaves the coordinates unchanged.
    const CGdiPointList inlineList(points, 64, nullptr);
    EXPECT_FALSE(inlineList.bUsesHeap());
    EXPECT_EQ(inlineList.nGetCount(), 64);
    EXPECT_EQ(inlineList.pGetPoints()[63].y, 126);

    const POINT origin{10, 20};
    const CGdiPointList heapList(points, 65, &origin);
    EXPECT_TRUE(heapList.bUsesHeap());
    // The origin is subtracted: point 64 is (64, 128), less (10, 20) gives (54, 108). Point 0 goes
    // negative, which is allowed.
    EXPECT_EQ(heapList.pGetPoints()[64].x, 54);
    EXPECT_EQ(heapList.pGetPoints()[64].y, 108);
    EXPECT_EQ(heapList.pGetPoints()[0].x, -10);

    // A negative count, or a null array whatever its count, becomes an empty list, so the count
    // can be passed on without a further check.
    const CGdiPointList empty(points, -3, nullptr);
    EXPECT_EQ(empty.nGetCount(), 0);
    const CGdiPointList none(nullptr, 5, nullptr);
    EXPECT_EQ(none.nGetCount(), 0);
}

}  // namespace
