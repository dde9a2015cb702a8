// Pictures drawn as nine parts on GDI bitmap contexts: which part of the picture lands where,
// margins, scales, switched-off parts, strips and the display flags each part is drawn with;
// on GDI+ contexts, vector pictures through the render provider only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/gdi/gdi_draw_context.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "draw/model/render_provider.h"
#include "draw/nine_part_desc.h"
#include "picture_test_support.h"
#include "tests/support/test_picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr COLORREF kWhite = 0xFFFFFF;
// One colour per part, 0x00BBGGRR; no magenta, the default transparency key.
constexpr COLORREF kParts[9] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x808000,
                                0xFFFF00, 0x000080, 0x008000, 0x800000};

// 100 x 60 cut at x = 10, 80 and y = 5, 45 into the nine colours; in a strip of `frames`
// columns the picture is frame `at`, the others black.
PicturePtr PartsPicture(int32_t frames = 1, int32_t at = 0) {
    const int32_t width = 100 * frames, height = 60;
    Bytes rows(static_cast<size_t>(width) * height * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 100 * at; x < 100 * (at + 1); ++x) {
            const int32_t fx = x - 100 * at;
            const int32_t part = (y < 5 ? 0 : y < 45 ? 3 : 6) + (fx < 10 ? 0 : fx < 80 ? 1 : 2);
            uint8_t* p = &rows[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = GetBValue(kParts[part]);
            p[1] = GetGValue(kParts[part]);
            p[2] = GetRValue(kParts[part]);
        }
    }
    return MakePixelPicture(rows, 1, width, height);
}

CNinePartDesc ReadersDesc() {
    CNinePartDesc desc;
    desc.nLeft = 10;
    desc.nRight = 20;
    desc.nTop = 5;
    desc.nBottom = 15;
    return desc;
}

ContextPtr WhiteContext(int32_t width, int32_t height) {
    ContextPtr context = MakeBitmapContext(width, height);
    const ColourValue white(kWhite);
    CDrawBrush brush(&white);
    const CIntRect all(0, 0, width, height);
    context->DrawRectFilled(&brush, nullptr, &all);
    return context;
}

struct Probe {
    int32_t x, y;
    COLORREF colour;
};

void ExpectProbes(IDrawContext* context, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(PixelAt(context, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }
}

const std::vector<Probe> kReadersProbes = {
    {5, 2, kParts[0]},  {95, 2, kParts[1]},  {190, 2, kParts[2]},
    {5, 45, kParts[3]}, {95, 45, kParts[4]}, {190, 45, kParts[5]},
    {5, 92, kParts[6]}, {95, 92, kParts[7]}, {190, 92, kParts[8]}};

}  // namespace

TEST(NinePart, EachPartLandsInItsPlace) {
    PicturePtr picture = PartsPicture();
    ContextPtr context = WhiteContext(200, 100);
    CDrawParams params;
    CNinePartDesc desc = ReadersDesc();
    const CIntRect destination(0, 0, 200, 100);
    context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    ExpectProbes(context.get(), kReadersProbes);
    // The margins' edges: the left column is 10 wide, the right 20, the bottom row 15 high.
    ExpectProbes(context.get(), {{9, 2, kParts[0]},
                                 {10, 2, kParts[1]},
                                 {179, 2, kParts[1]},
                                 {180, 2, kParts[2]},
                                 {5, 84, kParts[3]},
                                 {5, 85, kParts[6]}});
    // The centre switched off leaves the destination's middle as it was.
    ContextPtr without = WhiteContext(200, 100);
    desc.abParts[4] = 0;
    without->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    ExpectProbes(without.get(), {{95, 45, kWhite}, {95, 2, kParts[1]}, {5, 45, kParts[3]}});
}

TEST(NinePart, NarrowDestinationsGiveWayOnTheRight) {
    PicturePtr picture = PartsPicture();
    ContextPtr context = WhiteContext(60, 100);
    CDrawParams params;
    CNinePartDesc desc = ReadersDesc();
    const CIntRect destination(0, 0, 25, 100);  // narrower than L + R
    context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    EXPECT_EQ(PixelAt(context.get(), 5, 2), kParts[0]);
    EXPECT_EQ(PixelAt(context.get(), 20, 2), kParts[2]);
    for (int32_t x = 0; x < 25; ++x)
        EXPECT_NE(PixelAt(context.get(), x, 2), kParts[1]) << x;
    EXPECT_EQ(PixelAt(context.get(), 30, 2), kWhite);
}

TEST(NinePart, MarginsScaleOnlyWhenBothScalesDiffer) {
    PicturePtr picture = PartsPicture();
    CDrawParams params;
    const CIntRect destination(0, 0, 200, 100);
    struct Case {
        double scaleX, scaleY;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // L 10 -> 15 and T 5 -> 7 (truncated), the corners stretched.
        {1.5, 1.5, {{14, 2, kParts[0]}, {15, 2, kParts[1]}, {5, 6, kParts[0]}, {5, 7, kParts[3]}}},
        // One scale of 1: the margins stay as they are.
        {2.0, 1.0, {{9, 2, kParts[0]}, {10, 2, kParts[1]}, {5, 4, kParts[0]}, {5, 5, kParts[3]}}},
        // Not a number counts as 1 for the margins (the corners are still stretched).
        {NAN, NAN, {{9, 2, kParts[0]}, {10, 2, kParts[1]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.scaleY);
        ContextPtr context = WhiteContext(200, 100);
        CNinePartDesc desc = ReadersDesc();
        desc.nFlags = CNinePartDesc::kScalesGiven;
        desc.dScaleX = c.scaleX;
        desc.dScaleY = c.scaleY;
        context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
        ExpectProbes(context.get(), c.probes);
    }
    // Huge scales and margins from another module draw without overflowing.
    ContextPtr context = WhiteContext(200, 100);
    CNinePartDesc huge = ReadersDesc();
    huge.nRight = INT32_MIN;
    huge.nFlags = CNinePartDesc::kScalesGiven;
    huge.dScaleX = 1e300;
    huge.dScaleY = -INFINITY;
    context->PaintNinePartImage(picture.get(), &params, &huge, &destination, nullptr);
}

TEST(NinePart, StripFramesMoveTheSources) {
    PicturePtr picture = PartsPicture(4, 2);
    ContextPtr context = WhiteContext(200, 100);
    CDrawParams params;
    params.SetFrameGrid(4, 1);
    params.nSetCurrentFrame(3);  // frames count from 1: the third frame
    CNinePartDesc desc = ReadersDesc();
    const CIntRect destination(0, 0, 200, 100);
    context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    ExpectProbes(context.get(), kReadersProbes);
}

namespace {

// A GDI context that writes down the display flags each part is drawn with.
class CFlagsContext final : public CDrawContextGdi {
public:
    CFlagsContext() : CDrawContextGdi(nullptr) {}
    std::vector<uint32_t> flags;
    std::vector<CIntRect> sources;
    std::vector<CIntRect> destinations;
    void PaintImagePartInt(CPicture* picture, CDrawParams* params, const CIntRect* source,
                           const CIntRect* destination) override {
        flags.push_back(params->nGetDisplayFlags());
        sources.push_back(*source);
        destinations.push_back(*destination);
        EXPECT_EQ(params->nGetFrameColumns(), 1);
        CDrawContextGdi::PaintImagePartInt(picture, params, source, destination);
    }
};

}  // namespace

TEST(NinePart, PartsKeepTheCallersQualityFlagOnly) {
    PicturePtr picture = PartsPicture(2, 0);
    CDrawServices services(nullptr);
    const SIZE size{200, 100};
    SurfacePtr surface(services.pCreateBitmapSurface(&size, 1, draw_services_flags::kGdi));
    ASSERT_TRUE(surface);
    CFlagsContext* context = new CFlagsContext();
    context->bAttachSurface(surface.get());
    CDrawParams params;
    params.SetDisplayFlags(0x800003);
    params.SetFrameGrid(2, 1);
    CNinePartDesc desc = ReadersDesc();
    desc.bTileCentre = 1;
    const CIntRect destination(0, 0, 200, 100);
    context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    EXPECT_EQ(context->flags,
              (std::vector<uint32_t>{0x800001, 0x800003, 0x800001, 0x800003, 0x800004, 0x800003,
                                     0x800001, 0x800003, 0x800001}));
    // The centre: the picture's middle, stretched over the rest of the destination.
    ASSERT_EQ(context->sources.size(), 9u);
    EXPECT_TRUE(context->sources[4].bEquals(CIntRect(10, 5, 70, 40)));
    EXPECT_TRUE(context->destinations[4].bEquals(CIntRect(10, 5, 170, 80)));
    EXPECT_TRUE(context->destinations[8].bEquals(CIntRect(180, 85, 20, 15)));

    // A part switched off is not drawn; the others are.
    context->flags.clear();
    context->sources.clear();
    desc.abParts[4] = 0;
    context->PaintNinePartImage(picture.get(), &params, &desc, &destination, nullptr);
    EXPECT_EQ(context->flags.size(), 8u);
    for (const CIntRect& source : context->sources) {
        EXPECT_FALSE(source.bEquals(CIntRect(10, 5, 70, 40)));
    }
    EXPECT_EQ(PixelAt(context, 5, 45), kParts[3]);
    context->Release();
}

// A part of a picture drawn alone, stretched in both directions or tiled: only that part's
// colour lands, over the whole destination.
TEST(PicturePart, StretchedBothWaysAndTiledDrawThePart) {
    PicturePtr picture = PartsPicture();
    const CIntRect centre(10, 5, 70, 40);
    struct Case {
        uint32_t mode;
        CIntRect to;
    };
    const Case cases[] = {{CDrawParams::kModeStretched, CIntRect(5, 5, 170, 80)},
                          {CDrawParams::kModeTiled, CIntRect(5, 5, 170, 80)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ContextPtr context = WhiteContext(200, 100);
        CDrawParams params;
        params.SetDisplayFlags(c.mode);
        context->PaintImagePartInt(picture.get(), &params, &centre, &c.to);
        ExpectProbes(context.get(), {{5, 5, kParts[4]},
                                     {95, 45, kParts[4]},
                                     {174, 84, kParts[4]},
                                     {4, 45, kWhite},
                                     {175, 45, kWhite},
                                     {95, 85, kWhite}});
    }
}

namespace {

// A vector picture that cannot draw itself: only its format name matters.
class CVectorPicture final : public CTestPicture {
public:
    CVectorPicture() : CTestPicture(100, 60, 32, true) {}
    LPCWSTR pGetFormatName() override { return u"SVG"; }
};

// Answers a raster picture for every vector one.
class CSubstituteProvider final : public IRenderProvider {
public:
    explicit CSubstituteProvider(CPicture* substitute) : m_pSubstitute(substitute) {}
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    CPicture* pGetSubstitute(IDrawContext*, CPicture*, const SIZE* size, const CDblRect*) override {
        m_size = *size;
        m_pSubstitute->AddRef();
        return m_pSubstitute;
    }
    SIZE m_size{};

private:
    CPicture* m_pSubstitute;
    int32_t m_nRefs = 1;
};

ContextPtr GdiPlusArgbContext(int32_t width, int32_t height) {
    CDrawServices services(nullptr);
    const SIZE size{width, height};
    return ContextPtr(services.pCreateBitmapContext(&size, 4, 0x04));
}

}  // namespace

TEST(NinePart, GdiPlusDrawsVectorPicturesOnlyThroughTheRenderProvider) {
    PicturePtr raster = PartsPicture();
    const CNinePartDesc desc = ReadersDesc();
    const CIntRect destination(0, 0, 200, 100);
    CDrawParams params;
    ContextPtr context = GdiPlusArgbContext(200, 100);
    context->PaintNinePartImage(raster.get(), &params, &desc, &destination, nullptr);
    ExpectProbes(context.get(), kReadersProbes);

    CVectorPicture vector;
    ContextPtr empty = GdiPlusArgbContext(200, 100);
    empty->PaintNinePartImage(&vector, &params, &desc, &destination, nullptr);
    PackedColour c;
    const POINT centre{95, 45};
    ASSERT_TRUE(empty->bReadPixel(&centre, &c));
    EXPECT_EQ(c.nAlpha, 0);

    CSubstituteProvider provider(raster.get());
    ASSERT_TRUE(params.bSetRenderProvider(&provider));
    ContextPtr substituted = GdiPlusArgbContext(200, 100);
    substituted->PaintNinePartImage(&vector, &params, &desc, &destination, nullptr);
    EXPECT_EQ(provider.m_size.cx, 100);
    EXPECT_EQ(provider.m_size.cy, 60);
    ExpectProbes(substituted.get(), kReadersProbes);
    params.bSetRenderProvider(nullptr);
}
