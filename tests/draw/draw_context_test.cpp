// The drawing-context interface and the bodies the back-ends share: slot order, reference
// counting, rendering brackets, forwarding of old and integer slots, rectangle lists, text
// decorations and drop-shadow geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/draw_context.h"
#include "draw/draw_context_base.h"
#include "draw/model/draw_path.h"
#include "draw/model/path_paint.h"
#include "draw/model/text_style.h"
#include "draw/text_layout.h"
#include "gdi_canvas.h"

namespace {

using namespace qx_test;

// The slot of a virtual operation, from the Itanium ABI's member-pointer form (offset + 1).
template <typename F>
std::ptrdiff_t nSlotOf(F member) {
    // A member pointer takes two words here: the function part and an adjustment to this. For a
    // virtual function the first word is the byte offset in the table plus 1, so slot 2 with
    // 8-byte pointers is stored as 17, and (17 - 1) / 8 gives 2 again. A non-virtual member would
    // hold a code address and give nonsense.
    std::ptrdiff_t raw[2] = {};
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(raw, &member, sizeof(raw));
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Samples along each interface pin the whole order: inserting, removing or moving a virtual
// function shifts every later slot and fails the next sample after it. New operations therefore
// have to go behind the existing ones.
TEST(DrawContextInterface, OperationsSitAtTheirSlots) {
    EXPECT_EQ(nSlotOf(&IDrawContext::AddRef), 0);
    EXPECT_EQ(nSlotOf(&IDrawContext::Release), 1);
    EXPECT_EQ(nSlotOf(&IDrawContext::bAttachSurface), 2);
    EXPECT_EQ(nSlotOf(&IDrawContext::DrawRectFilled), 6);
    EXPECT_EQ(nSlotOf(&IDrawContext::DrawPieSector), 16);
    EXPECT_EQ(nSlotOf(&IDrawContext::DrawTextInRectLegacy), 17);
    EXPECT_EQ(nSlotOf(&IDrawContext::ClipToRect), 19);
    EXPECT_EQ(nSlotOf(&IDrawContext::RestoreState), 23);
    EXPECT_EQ(nSlotOf(&IDrawContext::pGetSurface), 25);
    EXPECT_EQ(nSlotOf(&IDrawContext::PlotPixel), 28);
    EXPECT_EQ(nSlotOf(&IDrawContext::nReserved38), 38);
    EXPECT_EQ(nSlotOf(&IDrawContext::ConcatTransform), 43);
    EXPECT_EQ(nSlotOf(&IDrawContext::MeasureTextEx), 49);
    EXPECT_EQ(nSlotOf(&IDrawContext::nResolveColour), 51);
    EXPECT_EQ(nSlotOf(&IDrawContext::SelectFont), 58);
    EXPECT_EQ(nSlotOf(&IDrawContext::ClipToPath), 64);
    EXPECT_EQ(nSlotOf(&IDrawContext::GetPathBounds), 68);
    EXPECT_EQ(nSlotOf(&IDrawContext::BlitSurfaceInt), 73);
    EXPECT_EQ(nSlotOf(&IDrawContext::SetViewOrigin), 77);
    EXPECT_EQ(nSlotOf(&IDrawContext::FillRectList), 79);
    EXPECT_EQ(nSlotOf(&IDrawContext::DrawTextLayout), 85);
    EXPECT_EQ(nSlotOf(&IDrawContext::bGetTransform), 87);
    EXPECT_EQ(nSlotOf(&IDrawContext::PaintWithShadow), 93);
    EXPECT_EQ(nSlotOf(&IDrawContext::pCreateTextLayoutLen), 97);
    EXPECT_EQ(nSlotOf(&IDrawContext::EndTargetRendering), 100);

    EXPECT_EQ(nSlotOf(&IDrawSurface::pGetDcSide), 2);
    EXPECT_EQ(nSlotOf(&IDrawSurface::pSnapshotImage), 6);
    EXPECT_EQ(nSlotOf(&IDrawSurface::GetPixelSize), 9);
    EXPECT_EQ(nSlotOf(&IDrawSurface::nGetBitsPerPixel), 18);
    EXPECT_EQ(nSlotOf(&IDrawSurface::nGetDpi), 22);
    EXPECT_EQ(nSlotOf(&IDrawSurface::SetDc), 23);
    EXPECT_EQ(nSlotOf(&ISurfaceDc::ReleaseDC), 6);
    EXPECT_EQ(nSlotOf(&ISurfaceGdiPlus::bIsBitmapTarget), 5);
    // The Itanium ABI gives a virtual destructor two entries: the Direct2D side's slot 0 takes
    // entries 0 and 1.
    EXPECT_EQ(nSlotOf(&ISurfaceD2D::pGetSurface), 2);
    // Both destructor entries are counted in this 22.
    EXPECT_EQ(nSlotOf(&ISurfaceD2D::OnBeginDraw), 22);
}

// Records what the shared bodies hand on.
class CRecordingContext : public CDrawContextGdi {
public:
    // The null handed to the base leaves the context without a device context, so these tests may
    // only call bodies that end in one of the overrides below. The optional flag is set by the
    // destructor and must outlive the object.
    explicit CRecordingContext(bool* destroyed = nullptr)
        : CDrawContextGdi(nullptr), m_pDestroyed(destroyed) {}

    void BeginTargetRendering() override { ++nBegins; }
    void EndTargetRendering() override { ++nEnds; }
    void PaintImage(CPicture*, CDrawParams*, const CDblRect* destination) override {
        // The flag tells whether the last call passed a rectangle. The rectangle itself is kept
        // from an earlier call when null arrives, so tests check the flag first.
        hadDestination = destination != nullptr;
        if (destination) lastDestination = *destination;
    }
    void PaintImageClipped(CPicture*, CDrawParams*, const CIntRect*, const CDblRect* destination,
                           const CDblRect* clip) override {
        hadDestination = destination != nullptr;
        if (destination) lastDestination = *destination;
        hadClip = clip != nullptr;
        if (clip) lastClip = *clip;
    }
    void BlitSurface(IDrawSurface*, const CDblRect* source, const CDblRect* destination,
                     const CBlitParams*) override {
        if (source) lastSource = *source;
        if (destination) lastDestination = *destination;
    }
    void MeasureText(CDrawFont*, const WCHAR* text, SIZE* out) override {
        // Keeps the pointer, not the text, so a test can check that the very same string was
        // handed on. The size written below is a fixed marker.
        measured = text;
        *out = SIZE{7, 9};
    }
    void DrawPathFilled(const CPathPaint*, const CDrawPath* path) override {
        // Each call replaces the record, so it shows the last path only. The commands and the flat
        // list of coordinates are copied because the path belongs to the caller and may be gone
        // afterwards.
        filledCommands.clear();
        for (int32_t i = 0; i < path->nGetCommandCount(); ++i) {
            filledCommands.push_back(path->nGetCommand(i));
        }
        filledNumbers.assign(path->pGetCoordinates(),
                             path->pGetCoordinates() + path->nGetCoordinateCount());
    }

    int nBegins = 0;
    int nEnds = 0;
    bool hadDestination = false;
    bool hadClip = false;
    CDblRect lastDestination;
    CDblRect lastClip;
    CDblRect lastSource;
    const WCHAR* measured = nullptr;
    std::vector<int32_t> filledCommands;
    std::vector<double> filledNumbers;

private:
    // Private, so a test cannot delete the object or put it on the stack. It has to end through
    // Release, as a real context does.
    ~CRecordingContext() override {
        if (m_pDestroyed) *m_pDestroyed = true;
    }
    bool* m_pDestroyed;
};

// The two calls count differently: AddRef returns the new count and Release the count before the
// decrement. A new object starts at 1, so the last Release answers 1, not 0, and callers must not
// wait for 0 as the sign of destruction.
TEST(DrawContextBase, ReleaseAnswersTheCountBeforeAndDestroysAtZero) {
    bool destroyed = false;
    IDrawContext* context = new CRecordingContext(&destroyed);
    EXPECT_EQ(context->AddRef(), 2);
    EXPECT_EQ(context->Release(), 2);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(context->Release(), 1);
    EXPECT_TRUE(destroyed);
}

TEST(DrawContextBase, OnlyTheOutermostBracketReachesTheTarget) {
    auto* context = new CRecordingContext();
    // An unmatched end must not push the depth below zero, or the next BeginRendering would no
    // longer count as the outermost one and the target would never be started.
    context->EndRendering();  // no bracket open: nothing
    EXPECT_EQ(context->nEnds, 0);
    EXPECT_FALSE(context->bIsRendering());
    context->BeginRendering();
    context->BeginRendering();
    EXPECT_EQ(context->nBegins, 1);
    EXPECT_TRUE(context->bIsRendering());
    // Closes the inner bracket only. The target stays open until the depth returns to 0 at the
    // next call.
    context->EndRendering();
    EXPECT_EQ(context->nEnds, 0);
    context->EndRendering();
    EXPECT_EQ(context->nEnds, 1);
    EXPECT_FALSE(context->bIsRendering());
    context->EndRendering();
    EXPECT_EQ(context->nEnds, 1);
    context->Release();
}

// The integer slots only convert and call their double siblings. Null rectangles have to stay
// null, because null and an empty rectangle mean different things to the receiver.
TEST(DrawContextBase, IntegerSlotsForwardExactDoubles) {
    auto* context = new CRecordingContext();
    const CIntRect rect{1, 2, 3, 4};
    context->PaintImageInt(nullptr, nullptr, &rect);
    EXPECT_TRUE(context->hadDestination);
    EXPECT_EQ(context->lastDestination.x, 1.0);
    EXPECT_EQ(context->lastDestination.y, 2.0);
    EXPECT_EQ(context->lastDestination.width, 3.0);
    EXPECT_EQ(context->lastDestination.height, 4.0);
    context->PaintImageInt(nullptr, nullptr, nullptr);
    EXPECT_FALSE(context->hadDestination);  // null stays null

    // Values chosen to expose a detour through a narrower type: 16777217 is 2^24 + 1, the first
    // whole number a float cannot hold, and the first two are the limits of 32 bits. The negative
    // height must pass through without being normalised.
    const CIntRect big{-2147483647 - 1, 2147483647, 16777217, -5};
    context->PaintImageClippedInt(nullptr, nullptr, nullptr, &rect, &big);
    ASSERT_TRUE(context->hadClip);
    EXPECT_EQ(context->lastClip.x, -2147483648.0);
    EXPECT_EQ(context->lastClip.y, 2147483647.0);
    EXPECT_EQ(context->lastClip.width, 16777217.0);
    EXPECT_EQ(context->lastClip.height, -5.0);
    // The clip passed above is still in lastClip, so only the flag can show that null arrived.
    context->PaintImageClippedInt(nullptr, nullptr, nullptr, &rect, nullptr);
    EXPECT_FALSE(context->hadClip);

    const CIntRect source{5, 6, 7, 8};
    context->BlitSurfaceInt(nullptr, &source, &rect, nullptr);
    EXPECT_EQ(context->lastSource.x, 5.0);
    EXPECT_EQ(context->lastSource.height, 8.0);
    EXPECT_EQ(context->lastDestination.width, 3.0);
    context->Release();
}

TEST(DrawContextBase, LegacySlotsForwardToTheirSiblings) {
    auto* context = new CRecordingContext();
    SIZE size{};
    const WCHAR text[] = u"abc";
    context->MeasureTextLegacy(nullptr, text, &size);
    // Compares addresses, not characters: the legacy slot must pass the caller's string on without
    // copying it.
    EXPECT_EQ(context->measured, text);
    EXPECT_EQ(size.cx, 7);
    EXPECT_EQ(size.cy, 9);
    context->Release();
}

// All rectangles go into a single path and a single fill, which the recorder sees as one call with
// two polygon commands. One fill per rectangle would leave only the last one in the record.
TEST(DrawContextBase, RectangleListIsOnePathOfClosedRectangles) {
    auto* context = new CRecordingContext();
    const CDblRect rects[] = {{1, 2, 3, 4}, {10, 20, 5, 6}};
    const CDblRectList list{2, rects};
    CPathPaint paint;
    context->FillRectList(&paint, &list);
    EXPECT_EQ(context->filledCommands, (std::vector<int32_t>{kPathPolygon, kPathPolygon}));
    // Each rectangle takes 9 numbers, one leading number and four corner pairs. The first corner
    // is therefore at index 1, and at 9 + 1 = 10 for the second rectangle.
    ASSERT_EQ(context->filledNumbers.size(), 18u);
    EXPECT_EQ(context->filledNumbers[1], 1.0);    // first corner of the first rectangle
    EXPECT_EQ(context->filledNumbers[10], 10.0);  // first corner of the second
    // An empty list or no list fills nothing.
    context->filledCommands.clear();
    // The count alone decides: the pointer is valid here, yet nothing may be drawn.
    const CDblRectList empty{0, rects};
    context->FillRectList(&paint, &empty);
    context->FillRectList(&paint, nullptr);
    EXPECT_TRUE(context->filledCommands.empty());
    context->Release();
}

TEST(DrawContextBase, RectangleListPixelsOnGdi) {
    GdiCanvas canvas(30, 30);
    const CDblRect rects[] = {{2, 2, 4, 4}, {10, 10, 5, 5}};
    const CDblRectList list{2, rects};
    const ColourValue red{kRed};
    const CPathPaint paint(&red, 255);
    canvas.context->FillRectList(&paint, &list);
    // The areas are exact, 4 x 4 and 5 x 5, with no pixel added along the right or bottom edge.
    // Hence (6, 6) is already outside the first rectangle, and (14, 14) is the last pixel of the
    // second.
    EXPECT_EQ(canvas.nCount(0, 0, 30, 30, kRed), 16 + 25);
    EXPECT_EQ(canvas.Pixel(2, 2), kRed);
    EXPECT_EQ(canvas.Pixel(6, 6), kWhite);
    EXPECT_EQ(canvas.Pixel(14, 14), kRed);
}

TEST(DrawContextBase, DecorationThicknessFollowsTheFontHeight) {
    const struct {
        double height;
        int32_t thickness;
    } cases[] = {{30, 1}, {48, 2}, {100, 4}, {0, 1}, {23.9, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CDrawContextBase::nDecorationThickness(c.height), c.thickness) << c.height;
    }
}

TEST(DrawContextBase, DecorationsDrawUnderlineStrikeOutAndBackground) {
    GdiCanvas canvas(40, 40);
    const ColourValue red{kRed};
    CTextStyle style(&red);
    // At a height of 14 the line is one pixel thick, which is why row 23, directly above the
    // underline, must stay white.
    style.nUnderline = 1;
    // Baseline at y 20, descent 4: the underline runs along row 24 from x 5 to 25.
    canvas.context->DrawTextDecorations(10, 4, 14, &style, 5, 20, 20, 14);
    EXPECT_EQ(canvas.Pixel(10, 24), kRed);
    EXPECT_EQ(canvas.Pixel(10, 23), kWhite);
    EXPECT_EQ(canvas.Pixel(10, 17), kWhite);  // no strike-out asked

    // Wiped before each variant, since the decorations add to the canvas and an earlier line would
    // otherwise still be there.
    canvas.Fill(kWhite);
    style.nUnderline = 0;
    style.nStrikeOut = 1;
    canvas.context->DrawTextDecorations(10, 4, 14, &style, 5, 20, 20, 14);
    EXPECT_EQ(canvas.Pixel(10, 17), kRed);  // 20 + 4 - 14 / 2
    EXPECT_EQ(canvas.Pixel(10, 24), kWhite);

    canvas.Fill(kWhite);
    style.nStrikeOut = 0;
    style.backgroundColour = ColourValue{kBlue};
    // The box needs both a paintable colour and an opacity above 0.
    style.nBackgroundOpacity = 255;
    canvas.context->DrawTextDecorations(10, 4, 14, &style, 5, 20, 20, 14);
    // {5, 20 - 10, 20, 14}
    EXPECT_EQ(canvas.nCount(0, 0, 40, 40, kBlue), 20 * 14);
    // The first and last pixel of the box. It covers x 5 to 24 and y 10 to 23; its top is the
    // baseline 20 minus the ascent 10.
    EXPECT_EQ(canvas.Pixel(5, 10), kBlue);
    EXPECT_EQ(canvas.Pixel(24, 23), kBlue);

    // A background colour that paints nothing, or opacity 0, draws no box.
    for (const uint32_t none : {kColourNotGiven, kColourNone, kColourNoneAllBits}) {
        canvas.Fill(kWhite);
        // The opacity stays at 255 from above, so the colour value alone has to suppress the box.
        style.backgroundColour = ColourValue{none};
        canvas.context->DrawTextDecorations(10, 4, 14, &style, 5, 20, 20, 14);
        EXPECT_EQ(canvas.nCount(0, 0, 40, 40, kWhite), 1600) << std::hex << none;
    }
}

// In each case the left edge is x + offset - content.x: 10 + 3 - 3 = 10, 10 + 0 - 5 = 5, 10 - 3 -
// 0 = 7 and 10 + 2 - 5 = 7. The blur adds its margin on both sides, and a smaller offset is
// absorbed by it: in the last case the width is 30 + 2 x 5 = 40, not 42.
TEST(DrawContextBase, ShadowLayoutWidensByBlurAndOffset) {
    const struct {
        CShadowParams shadow;
        CIntRect rect;
        POINT content;
    } cases[] = {
        {{3, 4, ColourValue{0}, 100, 0}, {10, 20, 33, 44}, {3, 4}},
        {{0, 0, ColourValue{0}, 100, 5}, {5, 15, 40, 50}, {5, 5}},
        {{-3, -4, ColourValue{0}, 100, 0}, {7, 16, 33, 44}, {0, 0}},
        {{2, 0, ColourValue{0}, 100, 5}, {7, 15, 40, 50}, {5, 5}},
    };
    for (const auto& c : cases) {
        CIntRect rect;
        POINT content{};
        CDrawContextBase::GetShadowLayout(10, 20, 30, 40, &c.shadow, &rect, &content);
        EXPECT_TRUE(rect.bEquals(c.rect))
            << rect.x << " " << rect.y << " " << rect.width << " " << rect.height;
        EXPECT_EQ(content.x, c.content.x);
        EXPECT_EQ(content.y, c.content.y);
    }
}

TEST(DrawContextBase, ShadowWithAnEmptyPainterDrawsNothing) {
    GdiCanvas canvas(20, 20);
    const CShadowParams shadow{2, 2, ColourValue{0}, 100, 3};
    // The content flag is true, so both the shadow and the content would want the painter. An
    // empty one must be noticed before either calls it.
    EXPECT_NO_THROW(canvas.context->PaintWithShadow(2, 2, 10, 10, &shadow, true, ContentPainter()));
    EXPECT_EQ(canvas.nCount(0, 0, 20, 20, kWhite), 400);
}

TEST(DrawContextBase, ShadowDrawsTheContentOverItsColouredShadow) {
    // Red content {10, 10, 10, 10}; a sharp blue shadow 3 right and 4 down.
    const ContentPainter redSquare = [](IDrawContext* on) {
        const ColourValue red{kRed};
        const CDrawBrush brush(&red);
        // The painter draws at canvas coordinates, not relative to the shadow's layer.
        // PaintWithShadow has to shift the origin for it, so one painter serves both the shadow
        // and the content.
        const CIntRect square(10, 10, 10, 10);
        on->DrawRectFilled(&brush, nullptr, &square);
    };
    struct Case {
        const char* name;
        // A percentage: 100 is opaque. It applies to the shadow only, so the content stays pure
        // red at 50.
        int32_t opacity;
        bool content;
        COLORREF shadowColour;  // where only the shadow lies
        COLORREF inside;        // where content and shadow overlap
    };
    const Case cases[] = {
        {"opaque shadow and content", 100, true, kBlue, kRed},
        {"shadow only", 100, false, kBlue, kBlue},
        // Half the alpha: the shadow blends half blue into the white.
        {"half-transparent shadow", 50, true, RGB(128, 128, 255), kRed},
    };
    for (const Case& c : cases) {
        GdiCanvas canvas(40, 40);
        const CShadowParams shadow{3, 4, ColourValue{kBlue}, c.opacity, 0};
        canvas.context->PaintWithShadow(10, 10, 10, 10, &shadow, c.content, redSquare);
        // The content covers 10 to 19 both ways, and the shadow x 13 to 22 and y 14 to 23. (15,
        // 15) lies in both, so red there proves that the content is painted last.
        EXPECT_EQ(canvas.Pixel(15, 15), c.inside) << c.name;
        // Pixels of the shadow that the content leaves free, among them its last corner (22, 23)
        // and its top row at (20, 14).
        for (const POINT p : {POINT{21, 22}, POINT{13, 20}, POINT{22, 23}, POINT{20, 14}}) {
            const COLORREF pixel = canvas.Pixel(p.x, p.y);
            // Half of 255 is 127.5, so red and green may round either way. Blue is 255 in the
            // shadow and in the white below it, so blending cannot change it and the check is
            // exact.
            EXPECT_NEAR(GetRValue(pixel), GetRValue(c.shadowColour), 1) << c.name << " " << p.x;
            EXPECT_NEAR(GetGValue(pixel), GetGValue(c.shadowColour), 1) << c.name << " " << p.x;
            EXPECT_EQ(GetBValue(pixel), GetBValue(c.shadowColour)) << c.name << " " << p.x;
        }
        // Outside both, and above and left of the shifted shadow.
        for (const POINT p : {POINT{23, 24}, POINT{12, 22}, POINT{21, 12}, POINT{9, 9}})
            EXPECT_EQ(canvas.Pixel(p.x, p.y), kWhite) << c.name << " " << p.x << "," << p.y;
    }
}

TEST(DrawContextBase, ABlurredShadowSpreadsBeyondTheContent) {
    GdiCanvas canvas(40, 40);
    // With no offset the shadow lies exactly under the content, so anything visible outside the
    // square comes from the blur alone.
    const CShadowParams shadow{0, 0, ColourValue{kBlack}, 100, 4};
    canvas.context->PaintWithShadow(15, 15, 10, 10, &shadow, true, [](IDrawContext* on) {
        const ColourValue red{kRed};
        const CDrawBrush brush(&red);
        const CIntRect square(15, 15, 10, 10);
        on->DrawRectFilled(&brush, nullptr, &square);
    });
    EXPECT_EQ(canvas.Pixel(20, 20), kRed);
    // Just outside the content the blur leaves a grey that fades further out.
    const COLORREF near = canvas.Pixel(13, 20);
    const COLORREF far = canvas.Pixel(11, 20);
    EXPECT_LT(GetRValue(near), 255);
    // Black blended into white keeps the channels equal; a difference would mean that the red of
    // the content had leaked into the shadow.
    EXPECT_EQ(GetRValue(near), GetBValue(near));
    // Two pixels outside the square against four: a higher value is lighter, so the shadow has to
    // fade with distance. (5, 5) is 10 pixels away, beyond the reach of a blur of 4.
    EXPECT_GT(GetRValue(far), GetRValue(near));
    EXPECT_EQ(canvas.Pixel(5, 5), kWhite);
}

TEST(DrawContextBase, LayoutsComeBackForAnyFontAndDrawNothingForNoText) {
    GdiCanvas canvas(20, 20);
    const double maxSize[2] = {10, 10};
    CTextLayout* layout = canvas.context->pCreateTextLayout(u"", nullptr, nullptr, maxSize, 0);
    // A layout always comes back, even for empty text and null arguments, so callers need not test
    // for null. They own it and must call Release.
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->nGetRunCount(), 0);
    layout->Release();
    layout = canvas.context->pCreateTextLayoutNoFlags(u"x", nullptr, nullptr, nullptr);
    ASSERT_NE(layout, nullptr);
    layout->Release();
    const CDblRect box{0, 0, 20, 20};
    canvas.context->DrawTextBox(u"", nullptr, nullptr, nullptr, &box, 0);
    EXPECT_EQ(canvas.nCount(0, 0, 20, 20, kWhite), 400);
}

TEST(DrawContextBase, ReservedSlotsAnswerTheirConstants) {
    auto* context = new CRecordingContext();
    EXPECT_EQ(context->nReserved38(), 0);
    EXPECT_EQ(context->nReserved78(), 2);
    // The recorder inherits this answer from the GDI context.
    EXPECT_FALSE(context->bIsDirect2D());
    context->Release();
}

TEST(DrawContextBase, PointsBoundsWidenFromAStartPoint) {
    const POINT points[] = {{5, 5}, {1, 9}, {8, 2}, {3, 3}};
    POINT max = points[0];
    // Both corners must start at a point of the list, because the function only widens what it is
    // given. Starting from (0, 0), the minimum would stay there and never reach (1, 2).
    POINT min = points[0];
    // The maximum comes before the minimum in the argument list. Each axis is widened on its own:
    // the maximum (8, 9) takes x from the third point and y from the second.
    CDrawContextBase::GetPointsBounds(&max, &min, points, 4);
    EXPECT_EQ(min.x, 1);
    EXPECT_EQ(min.y, 2);
    EXPECT_EQ(max.x, 8);
    EXPECT_EQ(max.y, 9);
}

}  // namespace
