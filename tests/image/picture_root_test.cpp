// The picture root's own drawing through prepared bitmaps, its loader path and the frame list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/display_scale_steps.h"
#include "draw/frame_list.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "draw/picture_frame.h"
#include "draw/prepared_bitmap.h"
#include "draw/vm_loader.h"
#include "foundation/mem_block.h"
#include "picture_test_support.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr uint32_t kFill = 0x0000FF;  // red as 0x00BBGGRR

// Belongs to the picture, while the prepared bitmaps write into it through a pointer. What they
// did can therefore still be read after they have been released.
struct STRecord {
    std::vector<CIntRect> parts;
    std::vector<CDblRect> draws;
    std::vector<STPreparedDrawOptions> options;
    std::vector<double> scaled;  // width, height of each scaled copy
    int32_t mirrors = 0;
};

// Fills each destination with one colour, clipped like any drawing; `halfOnly` leaves the
// right half of the destination untouched, as a transparent area would.
class CFillPrepared final : public IPreparedBitmap {
public:
    // The count starts at 1, so whoever receives the new bitmap owns that reference and must
    // release it. The destructor is private, which leaves Release as the way to end the object.
    CFillPrepared(STRecord* record, CDblRect bounds, bool halfOnly)
        : m_pRecord(record), m_bounds(bounds), m_bHalfOnly(halfOnly) {}
    int32_t AddRef() override { return ++m_nCount; }
    int32_t Release() override {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        const int32_t count = --m_nCount;
        if (count == 0) delete this;
        return count;
    }
    void Draw(IDrawContext* context, const CDblRect* destination,
              const STPreparedDrawOptions* options) override {
        // The destination is noted as it was passed, before any halving or rounding, so the tests
        // can check fractions such as 7.5.
        m_pRecord->draws.push_back(*destination);
        m_pRecord->options.push_back(*options);
        CDblRect box = *destination;
        // A destination 20 wide is painted over its left 10 only.
        if (m_bHalfOnly) box.width /= 2;
        CIntRect rounded;
        rounded.SetRounded(&box);
        const ColourValue colour(kFill);
        const CDrawBrush brush(&colour);
        // The context's own clip applies to this fill, which is how the tests see ellipses and
        // target edges in the pixels.
        context->DrawRectFilled(&brush, nullptr, &rounded);
    }
    // Each copy adds two numbers to the list, so one copy makes its size 2. The copy shares the
    // record, and its drawings land in the same list as those of the bitmap it came from.
    IPreparedBitmap* pCreateScaled(void*, const double* size,
                                   const STPreparedDrawOptions*) override {
        m_pRecord->scaled.push_back(size[0]);
        m_pRecord->scaled.push_back(size[1]);
        return new CFillPrepared(m_pRecord, CDblRect{0, 0, size[0], size[1]}, m_bHalfOnly);
    }
    ColourValue nGetFirstPixel(uint8_t* alpha) override {
        // The alpha pointer may be null when the caller wants just the colour.
        if (alpha != nullptr) *alpha = 255;
        return ColourValue(0x123456);
    }
    // Counts the calls and mirrors nothing.
    void ApplyMirror(CDrawParams*) override { ++m_pRecord->mirrors; }
    CDblRect GetBounds() override { return m_bounds; }

private:
    ~CFillPrepared() override = default;
    int32_t m_nCount = 1;
    STRecord* m_pRecord;
    CDblRect m_bounds;
    bool m_bHalfOnly;
};

// A picture of a given size that draws through the root with fill-prepared bitmaps.
class CFillPicture final : public CPicture {
public:
    CFillPicture(int32_t width, int32_t height, bool halfOnly = false)
        : CPicture(nullptr), m_nWidth(width), m_nHeight(height), m_bHalfOnly(halfOnly) {
        // The picture takes its first reference itself, and PictureRelease gives that one back.
        AddRef();
    }
    int32_t nGetWidth() override { return m_nWidth; }
    int32_t nGetHeight() override { return m_nHeight; }
    // Notes which part of the picture was asked for. The bitmap's bounds start at 0, 0 whatever
    // the position of the part, and the caller gets the bitmap's single reference.
    IPreparedBitmap* pCreatePreparedBitmap(IDrawContext*, const CIntRect* part) override {
        record.parts.push_back(*part);
        // The bitmap points into this picture's record, so the picture must outlive it.
        return new CFillPrepared(&record, CDblRect{0, 0, double(part->width), double(part->height)},
                                 m_bHalfOnly);
    }
    // Counts arrivals without reading the stream, so the tests can tell whether a load got this
    // far.
    bool bLoadFromStream(CStreamHolder*, int32_t, CXError*) override {
        ++loads;
        return true;
    }

    STRecord record;
    int32_t loads = 0;

private:
    int32_t m_nWidth;
    int32_t m_nHeight;
    bool m_bHalfOnly;
};

using FillPtr = std::unique_ptr<CFillPicture, PictureRelease>;

COLORREF Red() {
    return RGB(255, 0, 0);
}

int32_t DrawOn(CFillPicture& picture, IDrawContext* context, CDrawParams& params,
               const CDblRect& target) {
    return picture.Draw(context, &params, &target, nullptr, nullptr);
}

TEST(PictureRootDrawing, NaturalUnlessTooLargeAndTheRoundFrame) {
    struct Case {
        uint32_t flags;
        CDblRect target;
        CDblRect destination;
    };
    // The picture is 20 x 10. A 10 x 10 target allows a factor of 10 / 20 = 0.5, giving 10 x 5 at
    // the top left and not centred. The round frame takes a square of side 20 from 40 x 20 and
    // centres it at x = (40 - 20) / 2 = 10.
    const Case cases[] = {
        // Mode 9: natural size in a target twice as large, fitted in one half as large.
        {9, {0, 0, 40, 20}, {0, 0, 20, 10}},
        {9, {0, 0, 10, 5}, {0, 0, 10, 5}},
        {9, {0, 0, 10, 10}, {0, 0, 10, 5}},
        // The round frame makes the square of the smaller side.
        {3 | CDrawParams::kKeepSquare, {0, 0, 40, 20}, {10, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        // A fresh picture for each case starts with an empty record, so the single draw counted
        // below belongs to this case.
        FillPtr picture(new CFillPicture(20, 10));
        ContextPtr context = MakeBitmapContext(40, 20);
        CDrawParams params;
        params.SetDisplayFlags(c.flags);
        EXPECT_EQ(DrawOn(*picture, context.get(), params, c.target), 1);
        // This has to stop the test on a wrong count, since the next line takes the first element.
        ASSERT_EQ(picture->record.draws.size(), 1u) << c.flags;
        const CDblRect& d = picture->record.draws[0];
        EXPECT_DOUBLE_EQ(d.x, c.destination.x) << c.flags;
        EXPECT_DOUBLE_EQ(d.y, c.destination.y) << c.flags;
        EXPECT_DOUBLE_EQ(d.width, c.destination.width) << c.flags;
        EXPECT_DOUBLE_EQ(d.height, c.destination.height) << c.flags;
        // The mirror step is called once for each drawing, even though these parameters ask for no
        // mirroring.
        EXPECT_EQ(picture->record.mirrors, 1);
    }
    // The round frame clips to the ellipse inside the square: its centre is drawn, its corners
    // and the target outside the square are not.
    FillPtr picture(new CFillPicture(20, 10));
    ContextPtr context = MakeBitmapContext(40, 20);
    CDrawParams params;
    params.SetDisplayFlags(3 | CDrawParams::kKeepSquare);
    DrawOn(*picture, context.get(), params, CDblRect{0, 0, 40, 20});
    // The ellipse is a circle of radius 10 around (20, 10). The point (20, 1) is 9 away and
    // inside. The corners (10, 0) and (29, 19) are about 14 and 13 away and outside. Columns 5 and
    // 35 lie beyond the square, which spans 10 to 30.
    EXPECT_EQ(PixelAt(context.get(), 20, 10), Red());
    EXPECT_EQ(PixelAt(context.get(), 20, 1), Red());
    EXPECT_EQ(PixelAt(context.get(), 10, 0), kBlack);
    EXPECT_EQ(PixelAt(context.get(), 29, 19), kBlack);
    EXPECT_EQ(PixelAt(context.get(), 5, 10), kBlack);
    EXPECT_EQ(PixelAt(context.get(), 35, 10), kBlack);
}

TEST(PictureRootDrawing, OptionsComeFromTheDrawParameters) {
    struct Case {
        uint32_t flags;
        int32_t transparency;
        int32_t options2;
        int32_t opacity;
        int32_t interpolation;
        uint8_t deviceUnits;
        int32_t blend;
    };
    // The first four columns go into the parameters and the last three are expected back. Rows two
    // and three both carry 0x800000 but expect interpolation 2 and 0, so that flag does not settle
    // the interpolation alone. Device units are expected only in the row that has 0x200000.
    const Case cases[] = {
        {1, 2, 0, 255, 1, 0, 1},
        {1 | 0x200000 | 0x800000, 2, 0x4, 128, 2, 1, 1},
        {1 | 0x800000, 0, 0x10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FillPtr picture(new CFillPicture(4, 4));
        ContextPtr context = MakeBitmapContext(8, 8);
        CDrawParams params;
        params.SetDisplayFlags(c.flags);
        params.SetTransparencyMode(c.transparency);
        params.SetOptions2(c.options2);
        // The case holds the opacity as an int so that it compares and prints as a number. Its
        // values must stay within 0 to 255 to survive this cast.
        params.SetOpacity(static_cast<uint8_t>(c.opacity));
        DrawOn(*picture, context.get(), params, CDblRect{0, 0, 8, 8});
        ASSERT_EQ(picture->record.options.size(), 1u);
        const STPreparedDrawOptions& o = picture->record.options[0];
        EXPECT_EQ(o.nTransparencyMode, c.transparency);
        EXPECT_EQ(o.nOpacity, c.opacity);
        EXPECT_EQ(o.nInterpolation, c.interpolation);
        EXPECT_EQ(o.bDeviceUnits, c.deviceUnits);
        EXPECT_EQ(o.nBlend, c.blend);
    }
    // Mode 3 keys on the first pixel of the prepared bitmap.
    FillPtr picture(new CFillPicture(4, 4));
    ContextPtr context = MakeBitmapContext(8, 8);
    CDrawParams params;
    params.SetTransparencyMode(3);
    DrawOn(*picture, context.get(), params, CDblRect{0, 0, 8, 8});
    ASSERT_EQ(picture->record.options.size(), 1u);
    // The fake answers a fixed colour and alpha for its first pixel, so finding both here shows
    // that the key was asked from the bitmap.
    EXPECT_EQ(picture->record.options[0].keyColour, ColourValue(0x123456));
    EXPECT_EQ(picture->record.options[0].nKeyAlpha, 255);
}

TEST(PictureRootDrawing, FrameGridSelectsThePartAndScalesMakeAScaledCopy) {
    FillPtr picture(new CFillPicture(40, 10));
    ContextPtr context = MakeBitmapContext(40, 40);
    CDrawParams params;
    // Four columns and one row cut the 40 x 10 picture into frames of 10 x 10.
    params.SetFrameGrid(4, 1);
    // Frame 6 is past the four frames and wraps: 6 mod 4 = 2, so the part starts at x = 2 * 10 =
    // 20.
    params.nSetCurrentFrame(7);  // 1-based: frame 6
    // The width doubles to 20, while the vertical scale is replaced by 1 and the height stays 10.
    params.bSetScale(2.0, 1e-9);
    DrawOn(*picture, context.get(), params, CDblRect{0, 0, 40, 40});
    ASSERT_EQ(picture->record.parts.size(), 1u);
    EXPECT_TRUE(picture->record.parts[0].bEquals(CIntRect(20, 0, 10, 10)));
    // A scale too small to mean anything counts as 1.
    ASSERT_EQ(picture->record.scaled.size(), 2u);
    EXPECT_DOUBLE_EQ(picture->record.scaled[0], 20);
    EXPECT_DOUBLE_EQ(picture->record.scaled[1], 10);
    // The original and the scaled copy share one record, so a count of 1 with a width of 20 means
    // that only the copy was drawn.
    ASSERT_EQ(picture->record.draws.size(), 1u);
    EXPECT_DOUBLE_EQ(picture->record.draws[0].width, 20);
    EXPECT_EQ(PixelAt(context.get(), 19, 9), Red());
    EXPECT_EQ(PixelAt(context.get(), 20, 9), kBlack);
}

TEST(PictureRootDrawing, TilesStopAtTheirLimits) {
    struct Case {
        int32_t limitX;
        int32_t limitY;
        uint32_t align;
        size_t tiles;
        double firstX;
    };
    // A limit of 0 means no limit. Tiles of 10 need five columns and five rows to cover 45 pixels.
    // Three centred columns start at (45 - 30) / 2 = 7.5, and five unlimited ones at (45 - 50) / 2
    // = -2.5, still reaching 47.5.
    const Case cases[] = {
        {3, 0, 0, 3 * 5, 0},
        {0, 0, 0, 5 * 5, 0},
        // Three tiles centred in 45 pixels start at 7.5.
        {3, 0, CDrawParams::kCentreHorizontally, 3 * 5, 7.5},
        // Unlimited tiling centred only shifts the phase: the grid starts left of the edge.
        {0, 2, CDrawParams::kCentreHorizontally, 5 * 2, -2.5},
    };
    for (const Case& c : cases) {
        FillPtr picture(new CFillPicture(10, 10));
        ContextPtr context = MakeBitmapContext(45, 45);
        CDrawParams params;
        params.SetDisplayFlags(CDrawParams::kModeTiled | c.align);
        params.SetTileLimits(c.limitX, c.limitY);
        DrawOn(*picture, context.get(), params, CDblRect{0, 0, 45, 45});
        ASSERT_EQ(picture->record.draws.size(), c.tiles) << c.limitX << " " << c.limitY;
        EXPECT_DOUBLE_EQ(picture->record.draws[0].x, c.firstX);
    }
    // Three columns, every row, and nothing past the third column or outside the target.
    FillPtr picture(new CFillPicture(10, 10));
    // The surface is larger than the 45 x 45 target, so there is a margin in which drawing past
    // the target would show.
    ContextPtr context = MakeBitmapContext(50, 50);
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeTiled);
    params.SetTileLimits(3, 0);
    const CDblRect target{0, 0, 45, 45};
    picture->Draw(context.get(), &params, &target, nullptr, nullptr);
    // Pixel (29, 44) is the last one of the third column in the last visible row, and x = 30
    // begins the fourth column. The bottom tiles run from 40 to 50, so y = 46 is inside a tile but
    // cut off by the target's edge.
    EXPECT_EQ(PixelAt(context.get(), 29, 44), Red());
    EXPECT_EQ(PixelAt(context.get(), 30, 5), kBlack);
    EXPECT_EQ(PixelAt(context.get(), 5, 46), kBlack);
}

// Stepping over the target by a tile size of zero would never reach its end, so such tiles have to
// be caught before the loop. An infinite picture scale comes out as an empty size, not an endless
// one.
TEST(PictureRootDrawing, EmptyTilesDrawNothingAndReturn) {
    struct Case {
        int32_t width;
        int32_t height;
        double pictureScale;
    };
    // An empty picture, and one whose scale makes its tiles empty.
    const Case cases[] = {{0, 0, 1.0}, {10, 0, 1.0}, {10, 10, INFINITY}};
    for (const Case& c : cases) {
        FillPtr picture(new CFillPicture(c.width, c.height));
        picture->SetScale(c.pictureScale);
        ContextPtr context = MakeBitmapContext(20, 20);
        CDrawParams params;
        params.SetDisplayFlags(CDrawParams::kModeTiled);
        // Having nothing to draw still counts as success.
        EXPECT_EQ(DrawOn(*picture, context.get(), params, CDblRect{0, 0, 20, 20}), 1);
        EXPECT_TRUE(picture->record.draws.empty());
        EXPECT_EQ(PixelAt(context.get(), 0, 0), kBlack);
    }
}

TEST(PictureRootDrawing, TransparencyFiveShowsThePictureOnWhite) {
    // Only the left half, columns 0 to 9, is painted by the fake. The surface starts out black, so
    // white at column 15 must come from a ground laid under the picture.
    FillPtr picture(new CFillPicture(20, 20, true));
    ContextPtr context = MakeBitmapContext(20, 20);
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    params.SetTransparencyMode(5);
    DrawOn(*picture, context.get(), params, CDblRect{0, 0, 20, 20});
    EXPECT_EQ(PixelAt(context.get(), 2, 10), Red());
    EXPECT_EQ(PixelAt(context.get(), 15, 10), kWhite);
}

TEST(PictureRootPlacement, DestinationOfAnEmptyPlacementIsEmpty) {
    FillPtr picture(new CFillPicture(10, 10));
    picture->SetScale(INFINITY);  // the placement has no width or height
    CDrawParams params;
    const SIZE target{20, 20};
    const CDblRect asked{0, 0, 5, 5};
    // Starts with ones so that the zeros checked below must have been written by the call.
    CDblRect out{1, 1, 1, 1};
    picture->GetDestinationRect(&out, &params, &target, &asked);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.height, 0);
}

// Answers a fixed scale index and a few bytes, after writing down the index it was asked for.
class CScaleLoader final : public IVMLoader {
public:
    explicit CScaleLoader(int32_t answered, bool fetches = true)
        : m_nAnswered(answered), m_bFetches(fetches) {}
    bool bFetch(STLoaderRequest* request) override {
        // The same field carries the question in and the answer out, so it is read before it is
        // overwritten.
        asked = request->nScaleIndex;
        // A refusal leaves the request as it came, with no answered index and no bytes.
        if (!m_bFetches) return false;
        request->nScaleIndex = m_nAnswered;
        // The content does not matter, because the picture that receives it never reads its
        // stream. It only has to be there.
        const uint8_t bytes[] = {1, 2, 3};
        return request->pOutput->Assign(bytes, sizeof bytes);
    }
    // No valid index is -1, so this value shows that the loader was not asked.
    int32_t asked = -1;

private:
    int32_t m_nAnswered;
    bool m_bFetches;
};

TEST(PictureRootLoading, LoaderScaleIndexSetsTheScale) {
    struct Case {
        double before;
        int32_t askedIndex;
        int32_t answered;
        double after;
    };
    // A scale of 1.25 asks with index 1, which the last row shows to stand for 1.5, so a scale
    // between two steps goes up to the next one. A scale of 5.0 has no index and asks with 0, and
    // an answered 7 is out of range and gives 1.0.
    const Case cases[] = {{1.0, 0, 2, 2.0}, {1.25, 1, 4, 4.0}, {5.0, 0, 7, 1.0}, {3.0, 3, 1, 1.5}};
    for (const Case& c : cases) {
        FillPtr picture(new CFillPicture(1, 1));
        picture->SetScale(c.before);
        CScaleLoader loader(c.answered);
        // The answer replaces the scale set before, and the fetched bytes reach bLoadFromStream
        // exactly once.
        EXPECT_TRUE(picture->bLoadFromLoader(&loader, u"name", 0, nullptr));
        EXPECT_EQ(loader.asked, c.askedIndex);
        EXPECT_DOUBLE_EQ(picture->dGetScale(), c.after);
        EXPECT_EQ(picture->loads, 1);
    }
    FillPtr picture(new CFillPicture(1, 1));
    picture->SetScale(2.0);
    CScaleLoader refusing(0, false);
    // A refused fetch must change nothing: the scale stays 2.0 and the stream loader is not
    // called.
    EXPECT_FALSE(picture->bLoadFromLoader(&refusing, u"name", 0, nullptr));
    EXPECT_DOUBLE_EQ(picture->dGetScale(), 2.0);
    EXPECT_EQ(picture->loads, 0);
    // Nothing to load from memory leaves the picture alone.
    const STMemoryBytes none{"x", 0};
    // The pointer is not null, so the size of 0 alone has to stop the load.
    EXPECT_FALSE(picture->bLoadFromMemory(&none, 0, nullptr));
    EXPECT_EQ(picture->loads, 0);
    // Every ordered comparison with NaN is false, so it must end at index 0 and not fall through
    // to some other step. A negative index likewise gives the plain scale of 1.
    EXPECT_EQ(nScaleToIndex(NAN), 0);
    EXPECT_DOUBLE_EQ(dScaleFromIndex(-1), 1.0);
}

// A picture whose frames are counted as they are made and destroyed.
class CFramePictureDouble final : public CPicture {
public:
    // Takes its own first reference, as CFillPicture does, to match the release by PictureRelease.
    CFramePictureDouble() : CPicture(nullptr) { AddRef(); }
    CPictureFrame* pNewFrame() override { return new CPictureFrame(); }
};

TEST(FrameList, FramesAreReferencedAndTheIndexStaysInRange) {
    std::unique_ptr<CFramePictureDouble, PictureRelease> owner(new CFramePictureDouble());
    // Held by a plain pointer and ended by the Release near the end of the test, while the owner
    // is still alive.
    CFrameList* list = new CFrameList(owner.get());
    // The caller holds a reference on each new frame, and AddFrame takes another one for the list.
    CPictureFrame* first = list->pNewFrame();
    ASSERT_NE(first, nullptr);
    CPictureFrame* second = list->pNewFrame();
    list->AddFrame(first);
    // A null frame is skipped and takes no place, so the count below is 2 and the second frame has
    // index 1.
    list->AddFrame(nullptr);
    list->AddFrame(second);
    EXPECT_EQ(list->nGetCount(), 2);
    EXPECT_TRUE(list->bIsFirst());
    EXPECT_EQ(list->pGetCurrent(), first);
    // With two frames the valid indexes are 0 and 1. One call goes past the end and one before the
    // start, and the index must be 0 after both.
    list->SetCurrentIndex(2);
    list->SetCurrentIndex(-1);
    EXPECT_EQ(list->nGetCurrentIndex(), 0);
    list->SetCurrentIndex(1);
    EXPECT_TRUE(list->bIsLast());
    EXPECT_EQ(list->pGetCurrent(), second);

    // A frame keeps its picture and a copy of the options it was given.
    FillPtr picture(new CFillPicture(2, 2));
    second->SetPicture(picture.get());
    CImageDrawParams options;
    options.nKind = 6;
    second->CopyOptions(&options);
    EXPECT_EQ(second->pGetOptions()->nKind, 6);
    EXPECT_EQ(second->pGetPicture(), picture.get());
    // The list holds the last references of its frames; the frame's picture outlives both.
    EXPECT_EQ(first->Release(), 1);
    EXPECT_EQ(second->Release(), 1);
    // AddRef is used here to read the count: the test's pointer, the second frame and this call
    // make 3. The Release that follows takes the probe away again.
    EXPECT_EQ(picture->AddRef(), 3);
    picture->Release();
    // The list goes away with both frames, so neither frame pointer may be used after this. The
    // second frame lets go of its picture, and the next probe finds 2: the test's pointer and the
    // probe itself.
    list->Release();
    EXPECT_EQ(picture->AddRef(), 2);
    picture->Release();
}

}  // namespace
