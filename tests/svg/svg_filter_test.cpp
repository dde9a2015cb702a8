// The SVG filter graph on pictures made by the test: inputs and named results, the
// primitives' attributes, and documents built to make the graph work too hard or overflow.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_brush.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "svg/svg_filter_primitives.h"
#include "svg/svg_filter_state.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;  // Windows colours
constexpr uint32_t kWhite = 0xFFFFFF;

// 0xAARRGGBB of a picture's pixel (from the top), or 0xDEADBEEF outside it.
uint32_t Argb(CPicture* picture, int32_t x, int32_t y) {
    Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects || effects->pLock() == nullptr) return 0xDEADBEEF;
    const POINT at{x, y};
    PackedColour c{};
    const bool inside = effects->nGetPixel(&at, &c) == 1;
    effects->Unlock();
    if (!inside) return 0xDEADBEEF;
    return (uint32_t{c.nAlpha} << 24) | (uint32_t{c.nRed} << 16) | (uint32_t{c.nGreen} << 8) |
           c.nBlue;
}

uint32_t AlphaAt(CPicture* picture, int32_t x, int32_t y) {
    return Argb(picture, x, y) >> 24;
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

class SvgFilterTest : public ::testing::Test {
protected:
    SvgFilterTest() : saved(gpVMServices) {
        qxhost::RegisterXmlComponent(services);
        gpVMServices = &services;
    }
    ~SvgFilterTest() override {
        renderer.reset();
        picture.reset();
        gpVMServices = saved;
    }

    // Loads `filters` (the content of <defs>) and answers the state of a pass over a
    // `size` region at scale 1 whose source graphic is an opaque red square.
    CSvgFilterState Prepare(const std::string& filters, SIZE size = {20, 20},
                            CIntRect square = CIntRect(5, 5, 10, 10)) {
        const std::string text = "<svg><defs>" + filters + "</defs></svg>";
        auto* made = new CSvgPicture(nullptr);
        made->AddRef();
        picture.reset(made);
        const STMemoryBytes bytes{text.data(), text.size()};
        EXPECT_TRUE(picture->bLoadFromMemory(&bytes, 0, nullptr)) << text;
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

    qxhost::Services services;
    IVMServices* saved;
    std::unique_ptr<CSvgPicture, PictureRelease> picture;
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
    EXPECT_EQ(Argb(result, 7, 7), 0xFFFF0000u);    // the element itself
    EXPECT_EQ(Argb(result, 16, 16), 0xFF000000u);  // the shadow's core: black, opaque
    const uint32_t edge = Argb(result, 19, 12);    // the shadow's blurred edge
    EXPECT_GT(edge >> 24, 0u);
    EXPECT_LT(edge >> 24, 255u);
    EXPECT_EQ(edge & 0xFFFFFF, 0u);
    EXPECT_EQ(Argb(result, 1, 1), 0u);   // outside both
    EXPECT_EQ(Argb(result, 22, 5), 0u);  // right of the square, above the shadow
    // Source alpha was made once from the source graphic, which kept its colour.
    ASSERT_TRUE(state.sourceAlpha);
    EXPECT_EQ(Argb(state.sourceAlpha.get(), 7, 7), 0xFF000000u);
    EXPECT_EQ(Argb(state.sourceGraphic.get(), 7, 7), 0xFFFF0000u);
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
        EXPECT_EQ(Argb(scaled.get(), 19 + d, 19), Argb(four.get(), 19 + d, 19)) << d;
        EXPECT_EQ(Argb(scaled.get(), 19, 19 + d), Argb(four.get(), 19, 19 + d)) << d;
    }
    EXPECT_NE(Argb(scaled.get(), 19, 19), Argb(two.get(), 19, 19));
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
        const uint32_t got = result != nullptr ? Argb(result, c.x, c.y) : 0xDEADBEEF;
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
    EXPECT_EQ(Argb(result, 2, 12), 0xFFFF0000u);
    EXPECT_EQ(Argb(result, 12, 12), 0u);
    EXPECT_EQ(Argb(result, 2, 16), 0xFFFF0000u);
    EXPECT_EQ(Argb(result, 2, 19), 0u);
    CSvgFilterState far = Prepare(
        "<filter id='f'><feFlood flood-color='#000000' result='map'/>"
        "<feDisplacementMap in='SourceGraphic' in2='map' scale='10' xChannelSelector='R' "
        "yChannelSelector='R'/></filter>");
    result = Run(&far);
    ASSERT_NE(result, nullptr);
    // Channel 0: x' = j + trunc(0 + (1 - 10) x 0.5) = j - 4; y' (bottom-up) = i + 4.
    EXPECT_EQ(Argb(result, 9 + 4 + 4, 9), 0xFFFF0000u);
    EXPECT_EQ(Argb(result, 5, 9), 0u);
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
        const uint32_t got = Argb(result, 8, 8);
        if (c.at8 == kAny) continue;
        if (c.at8 == 0xFFFF0000)
            EXPECT_EQ(got, c.at8) << c.primitive;
        else
            EXPECT_LT(got >> 24, 0x10u) << c.primitive << std::hex << " got 0x" << got;
    }

    // 10,000 primitives, each taking the one before.
    std::string many = "<filter id='f'>";
    for (int i = 0; i < 10000; ++i)
        many += "<feOffset dx='0'/>";
    many += "<feOffset dx='1'/></filter>";
    CSvgFilterState state = Prepare(many);
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Argb(result, 15, 8), 0xFFFF0000u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(SvgFilterTest, PrimitivesStopWhenThePixelBudgetIsSpent) {
    std::string text = "<filter id='f'>";
    for (int i = 0; i < 50; ++i)
        text += "<feOffset dx='1'/>";
    text += "</filter>";
    CSvgFilterState state = Prepare(text);
    state.nPixelBudget = 5 * 20 * 20;  // five primitives' worth
    CPicture* result = Run(&state);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Argb(result, 5 + 5, 8), 0xFFFF0000u);
    EXPECT_EQ(Argb(result, 5 + 4, 8), 0u);
    EXPECT_EQ(state.nPixelBudget, 0);
}

}  // namespace
