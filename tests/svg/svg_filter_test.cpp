// The SVG filter graph on pictures made by the test: inputs and named results, the
// primitives' attributes, and documents built to make the graph work too hard or overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/model/draw_brush.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "support/argb_bitmap_context.h"
#include "support/picture_argb.h"
#include "support/svg_document_fixture.h"
#include "svg/svg_filter_primitives.h"
#include "svg/svg_filter_state.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;  // a Windows colour

uint32_t AlphaAt(CPicture* picture, int32_t x, int32_t y) {
    return qxtest::nPictureArgb(picture, x, y) >> 24;
}

// A transparent bitmap with an opaque square of `colour`.
Held<CPicture> SquarePicture(SIZE size, const CIntRect& square, uint32_t colour) {
    CDrawServices services(nullptr);
    Held<IDrawContext> context(
        services.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0));
    if (!context) return nullptr;
    const ColourValue value(colour);
    CDrawBrush brush(&value);
    context->DrawRectFilled(&brush, nullptr, &square);
    return SnapshotFilterBitmap(context.get());
}

class SvgFilterTest : public qxtest::SvgDocumentFixture {
protected:
    ~SvgFilterTest() override { renderer.reset(); }

    // Loads `filters` (the content of <defs>) and answers the state of a pass over a
    // `size` region at scale 1 whose source graphic is an opaque red square.
    CSvgFilterState Prepare(const std::string& filters, SIZE size = {20, 20},
                            CIntRect square = CIntRect(5, 5, 10, 10)) {
        Load("<svg><defs>" + filters + "</defs></svg>");
        renderer = std::make_unique<CSvgRenderer>();
        renderer->SetDocument(picture->pGetDocument(), SvgColourScheme{});
        renderer->SetPicture(picture.get());
        Held<IXmlNode> root(picture->pFindRoot());
        EXPECT_TRUE(root);
        if (root) renderer->EnsurePrePass(root.get());
        CSvgFilterState state;
        state.region.pRenderer = renderer.get();
        state.region.width = size.cx;
        state.region.height = size.cy;
        state.pixelSize = size;
        state.nPixelBudget = int64_t{1} << 40;
        state.sourceGraphic = SquarePicture(size, square, kRed);
        state.bSourceRendered = true;
        return state;
    }
    // Runs the filter "f" and answers its last result.
    CPicture* Run(CSvgFilterState* state) {
        RunFilterGraph(state, renderer->pFindElementById("f"));
        return state->lastResult.get();
    }

    std::unique_ptr<CSvgRenderer> renderer;
};

TEST_F(SvgFilterTest, DropShadowDrawsTheElementOverItsShiftedBlurredAlpha) {
    CSvgFilterState state = Prepare(
        "<filter id='f'><feGaussianBlur in='SourceAlpha' stdDeviation='1' result='blur'/>"
        "<feOffset in='blur' dx='4' dy='4' result='off'/>"
        "<feMerge><feMergeNode in='off'/><feMergeNode in='SourceGraphic'/></feMerge></filter>",
        {24, 24});
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(qxtest::nPictureArgb(result, 7, 7), 0xFFFF0000u);  // the element itself
    EXPECT_EQ(qxtest::nPictureArgb(result, 16, 16),
              0xFF000000u);                                      // the shadow's core: black, opaque
    const uint32_t edge = qxtest::nPictureArgb(result, 19, 12);  // the shadow's blurred edge
    EXPECT_GT(edge >> 24, 0u);
    EXPECT_LT(edge >> 24, 255u);
    EXPECT_EQ(edge & 0xFFFFFF, 0u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 1, 1), 0u);   // outside both
    EXPECT_EQ(qxtest::nPictureArgb(result, 22, 5), 0u);  // right of the square, above the shadow
    // Source alpha was made once from the source graphic, which kept its colour.
    ASSERT_TRUE(state.sourceAlpha);
    EXPECT_EQ(qxtest::nPictureArgb(state.sourceAlpha.get(), 7, 7), 0xFF000000u);
    EXPECT_EQ(qxtest::nPictureArgb(state.sourceGraphic.get(), 7, 7), 0xFFFF0000u);
}

TEST_F(SvgFilterTest, TwoDeviationsBlurEachAxisByItsOwn) {
    // A 2 x 2 square in the middle of 40 x 40.
    auto blurred = [&](const char* deviation, double scale) {
        CSvgFilterState state =
            Prepare(std::string("<filter id='f'><feGaussianBlur stdDeviation='") + deviation +
                        "'/></filter>",
                    {40, 40}, CIntRect(19, 19, 2, 2));
        state.region.scaleX = state.region.scaleY = scale;
        Run(&state);
        return std::move(state.lastResult);
    };
    Held<CPicture> twoFive = blurred("2 5", 1);
    ASSERT_TRUE(twoFive);
    EXPECT_EQ(AlphaAt(twoFive.get(), 19 + 8, 19), 0u);  // three boxes of 4 do not reach
    EXPECT_GT(AlphaAt(twoFive.get(), 19, 19 + 8), 0u);  // three boxes of 9 do
    EXPECT_GT(AlphaAt(twoFive.get(), 19, 19 + 5), AlphaAt(twoFive.get(), 19 + 5, 19));

    // One number blurs both axes alike (an odd box keeps it centred; the passes' integer
    // divisions differ by one at most).
    Held<CPicture> same = blurred("2.5", 1);
    ASSERT_TRUE(same);
    for (int d = 1; d <= 6; ++d) {
        EXPECT_NEAR(double(AlphaAt(same.get(), 20 + d, 19)),
                    double(AlphaAt(same.get(), 19, 20 + d)), 1.0)
            << d;
    }
    EXPECT_EQ(AlphaAt(same.get(), 20 + 7, 19), 0u);

    // The region's scale multiplies the deviations.
    Held<CPicture> scaled = blurred("2", 2);
    Held<CPicture> four = blurred("4", 1);
    Held<CPicture> two = blurred("2", 1);
    ASSERT_TRUE(scaled && four && two);
    for (int d = 0; d <= 10; d += 2) {
        EXPECT_EQ(qxtest::nPictureArgb(scaled.get(), 19 + d, 19),
                  qxtest::nPictureArgb(four.get(), 19 + d, 19))
            << d;
        EXPECT_EQ(qxtest::nPictureArgb(scaled.get(), 19, 19 + d),
                  qxtest::nPictureArgb(four.get(), 19, 19 + d))
            << d;
    }
    EXPECT_NE(qxtest::nPictureArgb(scaled.get(), 19, 19), qxtest::nPictureArgb(two.get(), 19, 19));
}

TEST_F(SvgFilterTest, InputsResultsAndPrimitivesThatProduceNothing) {
    const struct Case {
        const char* primitives;
        int32_t x, y;
        uint32_t argb;  // of the last result; 0xDEADBEEF: no result at all
    } cases[] = {
        // The first primitive without "in" takes the source graphic; later ones the last
        // result.
        {"<feOffset dx='3'/>", 16, 10, 0xFFFF0000},
        {"<feOffset dx='3'/>", 6, 10, 0},
        {"<feFlood flood-color='blue'/><feOffset dx='3'/>", 1, 1, 0},
        {"<feFlood flood-color='blue'/><feOffset dx='3'/>", 4, 1, 0xFF0000FF},
        // Source names ignore case; BackgroundImage gives nothing, so the flood stays last.
        {"<feFlood flood-color='blue'/><feOffset in='sourcegraphic' dx='3'/>", 16, 10, 0xFFFF0000},
        {"<feFlood flood-color='blue'/><feOffset in='BackgroundImage' dx='3'/>", 1, 1, 0xFF0000FF},
        {"<feFlood flood-color='blue'/><feOffset in='backgroundalpha'/>", 1, 1, 0xFF0000FF},
        {"<feOffset in='nosuchresult'/>", 1, 1, 0xDEADBEEF},
        // A composite without (or with an unknown) operator produces nothing.
        {"<feFlood flood-color='blue'/><feComposite in2='SourceGraphic'/>", 1, 1, 0xFF0000FF},
        {"<feFlood flood-color='blue'/><feComposite in2='SourceGraphic' operator='plus'/>", 1, 1,
         0xFF0000FF},
        {"<feFlood flood-color='blue'/><feComposite in2='SourceGraphic' operator='IN'/>", 1, 1, 0},
        {"<feFlood flood-color='blue'/><feComposite in2='SourceGraphic' operator='in'/>", 8, 8,
         0xFF0000FF},
        // A missing second input produces nothing either.
        {"<feFlood flood-color='blue'/><feBlend in2='BackgroundImage'/>", 1, 1, 0xFF0000FF},
        // A later result of one name replaces the earlier one; names ignore case.
        {"<feFlood flood-color='blue' result='a'/><feFlood flood-color='lime' result='a'/>"
         "<feOffset in='SourceGraphic'/><feMerge><feMergeNode in='A'/></feMerge>",
         1, 1, 0xFF00FF00},
        // Children that are no primitives are skipped; the style attribute's declarations
        // count, and win over attributes.
        {"<desc/><feFlood flood-color='lime' style='flood-color:blue;FLOOD-OPACITY:0.5'/>", 1, 1,
         0x7F0000FF},
        {"<feFlood flood-opacity='0'/>", 1, 1, 0},
        {"<feFlood/>", 1, 1, 0xFF000000},
        // 19 matrix values leave the input unchanged; 20 apply.
        {"<feColorMatrix type='matrix' values='0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1'/>", 8, 8,
         0xFFFF0000},
        {"<feColorMatrix type='matrix' values='0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0'/>", 8, 8,
         0xFF000000},
        {"<feColorMatrix type='matrix' values='0 1 0 0 0, 1 0 0 0 0, 0 0 1 0 0, 0 0 0 1 0'/>", 8, 8,
         0xFF00FF00},
        {"<feColorMatrix type='matrix' values='0 0 0 0 0 x 1 2 3'/>", 8, 8, 0xFFFF0000},
        {"<feColorMatrix type='Saturate' values='0'/>", 8, 8, 0xFF7F7F7F},  // grey in linear light
        {"<feColorMatrix type='luminanceToAlpha'/>", 8, 8, 0x36000000},
        {"<feColorMatrix type='other' values='0'/>", 8, 8, 0xFFFF0000},
        // Blend: red source over a blue flood, multiply of red and blue gives black.
        {"<feFlood flood-color='blue' result='b'/><feBlend in='SourceGraphic' in2='b'/>", 8, 8,
         0xFFFF0000},
        {"<feFlood flood-color='blue' result='b'/><feBlend in='SourceGraphic' in2='b'/>", 1, 1,
         0xFF0000FF},
        {"<feFlood flood-color='blue' result='b'/>"
         "<feBlend in='SourceGraphic' in2='b' mode='multiply'/>",
         8, 8, 0xFF000000},
        {"<feFlood flood-color='blue' result='b'/>"
         "<feBlend in='SourceGraphic' in2='b' mode='screen'/>",
         8, 8, 0xFFFF00FF},
        // Arithmetic white minus red: alpha 255 - 255 = 0, so the colour is held to 0 too.
        {"<feFlood flood-color='white'/>"
         "<feComposite in2='SourceGraphic' operator='arithmetic' k2='1' k3='-1'/>",
         8, 8, 0},
        {"<feFlood flood-color='white'/>"
         "<feComposite in2='SourceGraphic' operator='arithmetic' k2='1' k3='-1'/>",
         1, 1, 0xFFFFFFFF},
        {"<feFlood flood-color='white'/>"
         "<feComposite in2='SourceGraphic' operator='arithmetic' k2='1' k3='1'/>",
         8, 8, 0xFFFFFFFF},
        // Component transfer: a missing slope is 0 (intercept only); discrete and table of
        // one value; an unknown type keeps the identity; the alpha function.
        {"<feComponentTransfer><feFuncR type='linear' intercept='0.2'/></feComponentTransfer>", 8,
         8, 0xFF7C0000},
        {"<feComponentTransfer><feFuncG type='discrete' tableValues='1'/>"
         "<feFuncR type='table' tableValues='0'/></feComponentTransfer>",
         8, 8, 0xFF00FF00},
        {"<feComponentTransfer><FEFUNCR type='bogus' slope='0'/></feComponentTransfer>", 8, 8,
         0xFFFF0000},
        {"<feComponentTransfer><feFuncA type='linear' slope='0' intercept='0.5'/>"
         "</feComponentTransfer>",
         1, 1, 0x7F000000},
    };
    for (const Case& c : cases) {
        CSvgFilterState state =
            Prepare(std::string("<filter id='f'>") + c.primitives + "</filter>");
        CPicture* result = Run(&state);
        const uint32_t got =
            result != nullptr ? qxtest::nPictureArgb(result, c.x, c.y) : 0xDEADBEEF;
        EXPECT_EQ(got, c.argb) << c.primitives << " at " << c.x << "," << c.y << std::hex
                               << " got 0x" << got;
    }
}

TEST_F(SvgFilterTest, DisplacementTakesPixelsFromWhereTheMapPoints) {
    // A red map, scale 10: x' = j + trunc(255 x 10 / 255 - 4.5) = j + 5 from red; from green
    // 0 the row (bottom-up) i + trunc(4.5): every pixel comes from 5 right and 4 up.
    CSvgFilterState state = Prepare(
        "<filter id='f'><feFlood flood-color='#FF0000' result='map'/>"
        "<feDisplacementMap in='SourceGraphic' in2='map' scale='10' xChannelSelector='r' "
        "yChannelSelector='G'/></filter>");
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(qxtest::nPictureArgb(result, 2, 12), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 12, 12), 0u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 2, 16), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 2, 19), 0u);
    CSvgFilterState far = Prepare(
        "<filter id='f'><feFlood flood-color='#000000' result='map'/>"
        "<feDisplacementMap in='SourceGraphic' in2='map' scale='10' xChannelSelector='R' "
        "yChannelSelector='R'/></filter>");
    result = Run(&far);
    ASSERT_NE(result, nullptr);
    // Channel 0: x' = j + trunc(0 + (1 - 10) x 0.5) = j - 4; y' (bottom-up) = i + 4.
    EXPECT_EQ(qxtest::nPictureArgb(result, 9 + 4 + 4, 9), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 5, 9), 0u);
}

TEST_F(SvgFilterTest, HostileNumbersAndGraphsEndQuickly) {
    const auto start = std::chrono::steady_clock::now();
    // Deviations too large or not numbers, shifts far beyond the bitmap, huge factors.
    constexpr uint32_t kAny = 1;
    const struct Case {
        const char* primitive;
        uint32_t at8;  // the result's pixel (8, 8): unchanged red, nearly transparent, or kAny
    } cases[] = {
        {"<feGaussianBlur stdDeviation='1e308'/>", 0x0},  // spread over 10,000-pixel boxes
        {"<feGaussianBlur stdDeviation='NaN'/>", 0xFFFF0000},
        {"<feGaussianBlur stdDeviation='-3 1e400'/>", 0xFFFF0000},
        {"<feOffset dx='1e20' dy='-1e20'/>", 0},
        {"<feOffset dx='-1e308'/>", 0},
        {"<feComposite in2='SourceGraphic' operator='arithmetic' k1='1e300' k2='-1e300'/>", 0},
        {"<feDisplacementMap in2='SourceGraphic' scale='1e300'/>", 0},
        {"<feColorMatrix type='hueRotate' values='1e308'/>", kAny},
    };
    for (const Case& c : cases) {
        CSvgFilterState state = Prepare(std::string("<filter id='f'>") + c.primitive + "</filter>");
        CPicture* result = Run(&state);
        ASSERT_NE(result, nullptr) << c.primitive;
        const uint32_t got = qxtest::nPictureArgb(result, 8, 8);
        if (c.at8 == kAny) continue;
        if (c.at8 == 0xFFFF0000)
            EXPECT_EQ(got, c.at8) << c.primitive;
        else
            EXPECT_LT(got >> 24, 0x10u) << c.primitive << std::hex << " got 0x" << got;
    }

    // 10,000 primitives, each taking the one before: the pass's budget stops the chain long
    // before the last one, and what was made so far is the result.
    std::string many = "<filter id='f'>";
    for (int i = 0; i < 10000; ++i)
        many += "<feOffset dx='0'/>";
    many += "<feOffset dx='1'/></filter>";
    CSvgFilterState state = Prepare(many);
    state.nPixelBudget = kSvgFilterPixelBudget;
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(qxtest::nPictureArgb(result, 14, 8), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 15, 8), 0u);
    EXPECT_LT(state.nPixelBudget, kSvgFilterMinimumCharge);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(SvgFilterTest, PrimitivesStopWhenThePixelBudgetIsSpent) {
    std::string text = "<filter id='f'>";
    for (int i = 0; i < 50; ++i)
        text += "<feOffset dx='1'/>";
    text += "</filter>";
    CSvgFilterState state = Prepare(text);
    state.nPixelBudget = 5 * kSvgFilterMinimumCharge;  // five small primitives' worth
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(qxtest::nPictureArgb(result, 5 + 5, 8), 0xFFFF0000u);
    EXPECT_EQ(qxtest::nPictureArgb(result, 5 + 4, 8), 0u);
    EXPECT_EQ(state.nPixelBudget, 0);
}

// ---- The pass over whole documents

// A GDI+ context on a transparent bitmap that writes down where pictures are stretched.
class CPaintsContext final : public CDrawContextGdiPlus {
public:
    CPaintsContext() : CDrawContextGdiPlus(nullptr) {}
    std::vector<CDblRect> painted;
    void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) override {
        if (rect != nullptr) painted.push_back(*rect);
        CDrawContextGdiPlus::PaintImageInRectEx(picture, rect);
    }
    uint32_t Argb(int32_t x, int32_t y) { return qxtest::nReadArgb(this, x, y); }

private:
    ~CPaintsContext() override = default;
};

class SvgFilterPassTest : public qxtest::SvgDocumentFixture {
protected:
    Held<CPaintsContext> Draw(const std::string& body, double scale = 1) {
        Load("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>" + body + "</svg>");
        Held<CPaintsContext> context = qxtest::AttachArgbBitmap(new CPaintsContext, 100, 100);
        EXPECT_EQ(picture->RenderAt(context.get(), scale, scale, nullptr), 1);
        return context;
    }
};

const char* const kDropShadow =
    "<defs><filter id='shadow'><feGaussianBlur in='SourceAlpha' stdDeviation='2' result='b'/>"
    "<feOffset in='b' dx='4' dy='4' result='o'/>"
    "<feMerge><feMergeNode in='o'/><feMergeNode in='SourceGraphic'/></feMerge></filter></defs>";

TEST_F(SvgFilterPassTest, DropShadowPaintsOnceOverTheDefaultRegion) {
    Held<CPaintsContext> context = Draw(std::string(kDropShadow) +
                                        "<rect x='20' y='20' width='40' height='40' fill='red' "
                                        "filter='url(#shadow)'/>");
    // Bounds 20, 20, 40 x 40: the region starts 10% before and spans 120%.
    ASSERT_EQ(context->painted.size(), 1u);
    EXPECT_DOUBLE_EQ(context->painted[0].x, 16);
    EXPECT_DOUBLE_EQ(context->painted[0].y, 16);
    EXPECT_DOUBLE_EQ(context->painted[0].width, 48);
    EXPECT_DOUBLE_EQ(context->painted[0].height, 48);
    EXPECT_EQ(context->Argb(40, 40), 0xFFFF0000u);
    const uint32_t shadow = context->Argb(62, 50);
    EXPECT_GT(shadow >> 24, 0x80u);
    EXPECT_EQ(shadow & 0xFFFFFF, 0u);
    EXPECT_EQ(context->Argb(18, 40), 0u);  // left of the element: no shadow there
    EXPECT_EQ(context->Argb(70, 70), 0u);  // outside the region
}

TEST_F(SvgFilterPassTest, OpacityIsPaintedOnceAndMissingFiltersDrawNothing) {
    Held<CPaintsContext> half = Draw(
        "<defs><filter id='f'><feOffset/></filter></defs>"
        "<g opacity='0.5'><rect x='20' y='20' width='40' height='40' fill='red' "
        "filter='url(#f)'/></g>");
    ASSERT_EQ(half->painted.size(), 1u);
    const uint32_t pixel = half->Argb(40, 40);
    EXPECT_NEAR(double(pixel >> 24), 127.5, 1.0);  // not 0.25: the opacity applies once
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);

    // A reference without a filter element, a filter without primitives, one whose only
    // primitive produces nothing, and a filter on an element without area.
    for (const char* body :
         {"<rect width='40' height='40' fill='red' filter='url(#none)'/>",
          "<defs><g id='g'/></defs><rect width='40' height='40' fill='red' filter='url(#g)'/>",
          "<defs><filter id='f'/></defs><rect width='40' height='40' fill='red' "
          "filter='url(#f)'/>",
          "<defs><filter id='f'><feOffset in='BackgroundImage'/></filter></defs>"
          "<rect width='40' height='40' fill='red' filter='url(#f)'/>",
          "<defs><filter id='f' width='-5'><feOffset/></filter></defs>"
          "<rect width='40' height='40' fill='red' filter='url(#f)'/>",
          "<defs><filter id='f'><feOffset/></filter></defs>"
          "<rect width='0' height='40' fill='red' filter='url(#f)'/>"}) {
        Held<CPaintsContext> context = Draw(body);
        EXPECT_TRUE(context->painted.empty()) << body;
        EXPECT_EQ(context->Argb(20, 20), 0u) << body;
    }
}

TEST_F(SvgFilterPassTest, GroupsAreFilteredOnceAndDeepNestingEnds) {
    // The group's filter is not applied again to its children: one paint.
    Held<CPaintsContext> group = Draw(
        "<defs><filter id='f'><feOffset dx='5'/></filter></defs>"
        "<g filter='url(#f)'><rect x='10' y='10' width='20' height='20' fill='blue'/>"
        "<rect x='40' y='10' width='20' height='20' fill='lime'/></g>");
    ASSERT_EQ(group->painted.size(), 1u);
    EXPECT_EQ(group->Argb(12, 20), 0u);
    EXPECT_EQ(group->Argb(33, 20), 0xFF0000FFu);
    EXPECT_EQ(group->Argb(63, 20), 0xFF00FF00u);

    // Filtered groups inside filtered groups: a few draw; two hundred, each holding bitmaps
    // of the 1000-pixel cap while the next renders, end quickly.
    auto nestedGroups = [](int levels) {
        std::string text = "<defs><filter id='f'><feOffset/></filter></defs>";
        for (int i = 0; i < levels; ++i)
            text += "<g filter='url(#f)'>";
        text += "<rect x='10' y='10' width='400' height='400' fill='blue'/>";
        for (int i = 0; i < levels; ++i)
            text += "</g>";
        return text;
    };
    Held<CPaintsContext> three = Draw(nestedGroups(3));
    EXPECT_EQ(three->Argb(50, 50), 0xFF0000FFu);
    const auto start = std::chrono::steady_clock::now();
    Held<CPaintsContext> deep = Draw(nestedGroups(200) +
                                     "<rect x='50' y='50' width='20' height='20' fill='lime' "
                                     "filter='url(#f)'/>");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(deep->Argb(60, 60), 0xFF00FF00u);
}

TEST_F(SvgFilterPassTest, ClipThenMaskThenFilter) {
    // The filter shifts the element right by 10, the mask fades nothing, and the clip, applied
    // last over everything, cuts at x = 50 what the shift moved past it.
    Held<CPaintsContext> context = Draw(
        "<defs><filter id='f'><feOffset dx='10'/></filter>"
        "<clipPath id='c'><rect x='0' y='0' width='50' height='100'/></clipPath>"
        "<mask id='m'><rect x='0' y='0' width='100' height='100' fill='white'/></mask></defs>"
        "<rect x='20' y='20' width='40' height='40' fill='red' filter='url(#f)' "
        "mask='url(#m)' clip-path='url(#c)'/>");
    EXPECT_EQ(context->Argb(25, 40), 0u);  // shifted away
    EXPECT_EQ(context->Argb(45, 40), 0xFFFF0000u);
    EXPECT_EQ(context->Argb(55, 40), 0u);  // shifted there, clipped away
}

TEST_F(SvgFilterPassTest, ImagePrimitivesReferringBackToTheElementEnd) {
    // An image primitive whose reference names the filtered element (or its group) loads no
    // picture: its result is an empty bitmap. Without a reference it produces nothing.
    for (const char* href : {"#r", "url(#g)", "#f"}) {
        Held<CPaintsContext> context =
            Draw(std::string("<defs><filter id='f'><feFlood flood-color='lime'/><feImage href='") +
                 href +
                 "'/></filter></defs><g id='g'><rect id='r' x='10' y='10' width='40' height='40' "
                 "fill='red' filter='url(#f)'/></g>");
        EXPECT_EQ(context->painted.size(), 1u) << href;
        EXPECT_EQ(context->Argb(30, 30), 0u) << href;
    }
    Held<CPaintsContext> without = Draw(
        "<defs><filter id='f'><feFlood flood-color='lime'/><feImage/></filter></defs>"
        "<rect x='10' y='10' width='40' height='40' fill='red' filter='url(#f)'/>");
    EXPECT_EQ(without->Argb(30, 30), 0xFF00FF00u);
}

TEST_F(SvgFilterPassTest, ImagePrimitivesPaintDataUrlsOverTheRegion) {
    // A 4 x 4 PNG of one colour stretched over the region; the element's opacity applies
    // once, to the pass's result.
    const std::string filter =
        "<defs><filter id='f'><feImage preserveAspectRatio='none' href='data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAFElEQVR4nGM0TjvDAANMDEgANwcARiUBbXOTDBYA"
        "AAAASUVORK5CYII='/></filter></defs>";
    Held<CPaintsContext> opaque =
        Draw(filter + "<rect x='20' y='20' width='40' height='40' fill='red' filter='url(#f)'/>");
    ASSERT_EQ(opaque->painted.size(), 1u);
    EXPECT_EQ(opaque->Argb(18, 18), 0xFF3366CCu);  // inside the region, outside the element
    EXPECT_EQ(opaque->Argb(40, 40), 0xFF3366CCu);
    EXPECT_EQ(opaque->Argb(10, 10), 0u);
    Held<CPaintsContext> half =
        Draw(filter +
             "<rect x='20' y='20' width='40' height='40' fill='red' opacity='0.5' "
             "filter='url(#f)'/>");
    EXPECT_NEAR(double(half->Argb(40, 40) >> 24), 127.5, 1.0);
}

TEST_F(SvgFilterPassTest, TheDeviceScaleAndThePixelCapSetTheBitmapsResolution) {
    // At scale 2 the region's bitmap has two pixels per unit: the offset doubles with it and
    // the result lands where it does at scale 1.
    Held<CPaintsContext> context = Draw(
        "<defs><filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='50' "
        "height='50'><feOffset dx='10'/></filter></defs>"
        "<rect x='5' y='5' width='10' height='10' fill='red' filter='url(#f)'/>",
        2);
    ASSERT_EQ(context->painted.size(), 1u);
    EXPECT_EQ(context->Argb(10, 10), 0u);
    EXPECT_EQ(context->Argb(20, 10), 0xFFFF0000u);
    EXPECT_EQ(context->Argb(26, 10), 0u);

    // A region 2000 units wide is held to 1000 pixels: half a pixel per unit across, and
    // the shift, counted in pixels, still moves 20 units.
    Held<CPaintsContext> wide = Draw(
        "<defs><filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='2000' "
        "height='100'><feOffset dx='20'/></filter></defs>"
        "<rect x='10' y='10' width='20' height='20' fill='red' filter='url(#f)'/>");
    ASSERT_EQ(wide->painted.size(), 1u);
    EXPECT_DOUBLE_EQ(wide->painted[0].width, 2000);
    EXPECT_EQ(wide->Argb(20, 20), 0u);
    EXPECT_EQ(wide->Argb(40, 20), 0xFFFF0000u);
    EXPECT_EQ(wide->Argb(55, 20), 0u);
}

}  // namespace
