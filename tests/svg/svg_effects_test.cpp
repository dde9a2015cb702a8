// Clip paths, masks and the offscreen regions they share, on documents parsed by the host's
// XML component and drawn in real pixels on GDI+ bitmaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "draw/model/matrix.h"
#include "draw/model/path_list.h"
#include "draw/model/rects.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "support/argb_bitmap_context.h"
#include "support/picture_argb.h"
#include "support/svg_document_fixture.h"
#include "svg/svg_effect_region.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"
#include "vm/protocol/xml_components.h"

namespace {

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;

// A GDI+ context on a transparent ARGB bitmap that writes down the effect calls.
class CEffectsContext final : public CDrawContextGdiPlus {
public:
    CEffectsContext() : CDrawContextGdiPlus(nullptr) {}

    std::vector<CDblRect> painted;  // rectangles pictures are painted into
    // Counts the calls that reach ClipToPathList, so that a test can tell a clip that was never
    // set from one that was set and hid everything.
    int32_t nClips = 0;

    // Notes the rectangle and then lets the base draw, so one run yields both the record and real
    // pixels. A call without a rectangle is drawn but not recorded.
    void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) override {
        if (rect != nullptr) painted.push_back(*rect);
        CDrawContextGdiPlus::PaintImageInRectEx(picture, rect);
    }
    // Records the destination, not the clip, in the same list as PaintImageInRectEx: `painted`
    // holds the paintings of both routes in the order they were made.
    void PaintImageClipped(CPicture* picture, CDrawParams* params, const CIntRect* source,
                           const CDblRect* destination, const CDblRect* clip) override {
        if (destination != nullptr) painted.push_back(*destination);
        CDrawContextGdiPlus::PaintImageClipped(picture, params, source, destination, clip);
    }
    void ClipToPathList(const CPathList* list) override {
        ++nClips;
        CDrawContextGdiPlus::ClipToPathList(list);
    }

    uint32_t Argb(int32_t x, int32_t y) { return qxtest::nReadArgb(this, x, y); }

private:
    // Private, so a context can be neither a local variable nor deleted by a test; the tests keep
    // it through Held.
    ~CEffectsContext() override = default;
};

// Callers own the result through the returned Held and must keep it for as long as they read
// pixels with Argb.
Held<CEffectsContext> NewContext(int32_t width, int32_t height) {
    return qxtest::AttachArgbBitmap(new CEffectsContext, width, height);
}

// One pixel, counted from the top left, and its expected 0xAARRGGBB value. The colour is not
// premultiplied: half-transparent red is 0x80FF0000, and 0 means nothing was drawn.
struct STProbe {
    int32_t x, y;
    uint32_t argb;
};
// A document body and pixels it must draw.
struct STPixelCase {
    // The name only labels failures. The body is the markup inside the svg element, which
    // ExpectPixels puts around it.
    const char* name;
    std::string body;
    std::vector<STProbe> probes;
};

// Each channel within `tolerance` of the expected value.
::testing::AssertionResult ArgbNear(uint32_t actual, uint32_t expected, int tolerance) {
    // Runs over all four bytes, alpha included. With a tolerance of 2, an alpha of 0x7E passes for
    // 0x80 and 0x7D does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        // The channels are signed ints, so testing the difference both ways stands in for an
        // absolute value.
        if (a - e > tolerance || e - a > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " vs 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Has no view box, so a user unit is a pixel at scale 1. It must end in '>', because the region
// test cuts off that last character to add an attribute.
const std::string kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";

// Serves two kinds of test. Region tests call Prepare and then Region, which work on the fixture's
// own renderer; pixel tests call Draw or ExpectPixels, which render through the picture and leave
// that renderer alone.
class SvgEffectsTest : public qxtest::SvgDocumentFixture {
protected:
    // Runs before the base destructor, which releases the picture and puts the previous VM
    // services back. The renderer was given that picture and its document, so it is reset while
    // both still exist.
    ~SvgEffectsTest() override { renderer.Reset(); }

    // A renderer over the loaded document, its pre-pass run.
    void Prepare(const std::string& text, double scale = 1) {
        // Load replaces the fixture's picture, so the renderer is reset first. Tests that call
        // Prepare in a loop depend on this order.
        renderer.Reset();
        Load(text);
        renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
        renderer.SetPicture(picture.get());
        // One scale serves both axes. It is set before any region is computed, since it decides
        // the resolution of the region's bitmap.
        renderer.SetDeviceScale(scale, scale);
        Held<IXmlNode> root(picture->pFindRoot());
        // A failed assertion leaves only Prepare, not the test that called it.
        ASSERT_TRUE(root);
        renderer.EnsurePrePass(root.get());
    }
    // The region of the "mask" or "filter" element `unitsId` over the element `id`.
    bool Region(const char* id, const char* unitsId, bool isMask, CSvgEffectRegion* region,
                CIntRect* bounds = nullptr) {
        // The renderer and the element are inputs of bComputeEffectRegion and have to be filled in
        // before the call; the rest of the region is its result. Prepare must have run, as both
        // lookups by id go through its renderer.
        region->pRenderer = &renderer;
        region->pElement = renderer.pFindElementById(id);
        // An ASSERT cannot be used in a function that returns a value, so a missing element is
        // noted and the call goes on.
        EXPECT_NE(region->pElement, nullptr) << id;
        // The computation takes a context, but its size does not show in the results: the tests
        // expect regions far larger than 4 x 4.
        Held<CEffectsContext> context = NewContext(4, 4);
        // isMask decides whether maskUnits or filterUnits is read. A null `bounds` means the
        // caller does not ask for the element's bounds, which changes when the call fails.
        return bComputeEffectRegion(region, context.get(), renderer.pFindElementById(unitsId),
                                    isMask, bounds);
    }
    Held<CEffectsContext> Draw(const std::string& text, int32_t width = 100, int32_t height = 100,
                               double scale = 1) {
        // Replaces the picture of an earlier Draw; contexts already returned keep their own
        // bitmaps.
        Load(text);
        Held<CEffectsContext> context = NewContext(width, height);
        // RenderAt is expected to return 1 even for documents whose element stays undrawn, such as
        // one with a missing mask.
        EXPECT_EQ(picture->RenderAt(context.get(), scale, scale, nullptr), 1);
        return context;
    }

    // The array's length is deduced, so cases can be added without keeping a count.
    template <size_t N>
    void ExpectPixels(const STPixelCase (&cases)[N], int tolerance) {
        for (const STPixelCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets a new picture and a new transparent bitmap, so no pixel carries over
            // from the case before.
            Held<CEffectsContext> context = Draw(kSvgOpen + c.body + "</svg>");
            // A wrong pixel does not stop the loop: the remaining probes are still checked and
            // reported with their coordinates.
            for (const STProbe& probe : c.probes)
                EXPECT_TRUE(ArgbNear(context->Argb(probe.x, probe.y), probe.argb, tolerance))
                    << probe.x << ", " << probe.y;
        }
    }

    // Used by the region tests only. As a member of the derived class it is destroyed before the
    // base destructor runs.
    CSvgRenderer renderer;
};

// ---- Effect regions

TEST_F(SvgEffectsTest, RegionsFromUnitsDefaultsAndTheDeviceScale) {
    // Each row gives the mask, the device scale and then the expected region, scales and bitmap
    // size. For the default units, bounds 10 20 100 50 give x = 10 - 10 = 0, y = 20 - 5 = 15,
    // width 120 and height 60. Each axis is capped at 1000 pixels separately: 500 units at scale 3
    // drop to 2, while 100 units on the other axis keep 3.
    const struct Case {
        const char* mask;
        double scale;
        double x, y, width, height;
        double scaleX, scaleY;
        LONG pixelsX, pixelsY;
    } cases[] = {
        // -10% / 120% of the bounds 10 20 100 50.
        {"<mask id='m'/>", 1, 0, 15, 120, 60, 1, 1, 120, 60},
        {"<mask id='m' x='' width=''/>", 1, 0, 15, 120, 60, 1, 1, 120, 60},
        {"<mask id='m' x='0' y='0.5' width='1' height='0.25'/>", 1, 10, 45, 100, 12.5, 1, 1, 100,
         13},
        {"<mask id='m' maskUnits='USERSPACEONUSE' x='5' y='6' width='50' height='40'/>", 1, 5, 6,
         50, 40, 1, 1, 50, 40},
        // Percentages of user space are of the view box 0 0 200 100.
        {"<mask id='m' maskUnits='userSpaceOnUse'/>", 1, -20, -10, 240, 120, 1, 1, 240, 120},
        // The device scale raises the resolution, never lowers it.
        {"<mask id='m'/>", 2, 0, 15, 120, 60, 2, 2, 240, 120},
        {"<mask id='m'/>", 0.5, 0, 15, 120, 60, 1, 1, 120, 60},
        // 500 units at scale 3 would be 1500 pixels: the scale drops to 2.
        {"<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='500' height='100'/>", 3, 0, 0,
         500, 100, 2, 3, 1000, 300},
        {"<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='5000' height='2500'/>", 1, 0,
         0, 5000, 2500, 0.2, 0.4, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Cuts the closing '>' off kSvgOpen to add a view box unlike the picture's 100 x 100 size.
        // Percentages in user space then show their source: -10% and 120% of 200 are -20 and 240.
        Prepare(kSvgOpen.substr(0, kSvgOpen.size() - 1) + " viewBox='0 0 200 100'>" + c.mask +
                    "<rect id='r' x='10' y='20' width='100' height='50'/></svg>",
                c.scale);
        CSvgEffectRegion region;
        ASSERT_TRUE(Region("r", "m", true, &region));
        EXPECT_DOUBLE_EQ(region.x, c.x);
        EXPECT_DOUBLE_EQ(region.y, c.y);
        EXPECT_DOUBLE_EQ(region.width, c.width);
        EXPECT_DOUBLE_EQ(region.height, c.height);
        EXPECT_DOUBLE_EQ(region.scaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(region.scaleY, c.scaleY);
        // The size is the region times its scale in whole pixels: a height of 12.5 at scale 1
        // takes 13.
        const SIZE pixels = GetRegionPixelSize(region);
        EXPECT_EQ(pixels.cx, c.pixelsX);
        EXPECT_EQ(pixels.cy, c.pixelsY);
        // The region's corner lands on the bitmap's origin, its far corner on the far edge.
        const CMatrix m = GetRegionMatrix(region);
        // At(0, 0) is the horizontal scale and At(0, 2) the shift. For the region 0 15 120 60 at
        // scale 2 the vertical shift must be -30, so that y = 15 maps to 0 and y = 75 to 120. The
        // far edge is checked against the exact height, 12.5 rather than the bitmap's 13.
        EXPECT_NEAR(m.At(0, 0) * region.x + m.At(0, 2), 0, 1e-9);
        EXPECT_NEAR(m.At(1, 1) * (region.y + region.height) + m.At(1, 2),
                    region.scaleY * region.height, 1e-9);
    }
}

TEST_F(SvgEffectsTest, RegionsWithoutAreaOrBoundsFail) {
    // The rectangle has proper bounds in all of these, so the failure comes from the region's own
    // size: negative, zero, not a number, or 0.001 x 100 = 0.1 pixels.
    for (const char* mask : {
             "<mask id='m' maskUnits='userSpaceOnUse' width='-5'/>",
             "<mask id='m' maskUnits='userSpaceOnUse' width='0'/>",
             "<mask id='m' height='-5'/>",
             "<mask id='m' width='0.001'/>",  // a tenth of a pixel rounds to none
             "<mask id='m' width='nan'/>",
         }) {
        SCOPED_TRACE(mask);
        Prepare(kSvgOpen + mask + "<rect id='r' x='10' y='20' width='100' height='50'/></svg>");
        CSvgEffectRegion region;
        EXPECT_FALSE(Region("r", "m", true, &region));
    }
    // Bounding-box units, or a caller that wants the bounds, need bounds: a rectangle of no
    // width has none.
    Prepare(kSvgOpen +
            "<mask id='m'/><mask id='u' maskUnits='userSpaceOnUse'/>"
            "<rect id='r' x='10' y='20' width='0' height='50'/></svg>");
    // The next three calls separate the two reasons for needing bounds. Mask m fails through its
    // bounding-box units, u fails only while the caller asks for bounds, and u succeeds without
    // that request.
    CSvgEffectRegion region;
    EXPECT_FALSE(Region("r", "m", true, &region));
    CIntRect bounds;
    EXPECT_FALSE(Region("r", "u", true, &region, &bounds));
    EXPECT_TRUE(Region("r", "u", true, &region));
}

// Covers the filter side of the region computation, where isMask is false, and the bounds returned
// through the optional argument.
TEST_F(SvgEffectsTest, FilterRegionsReadFilterUnitsAndHandBoundsBack) {
    Prepare(
        kSvgOpen +
        "<filter id='f' filterUnits='userSpaceOnUse' x='1' y='2' width='30' height='40'/>"
        "<filter id='mu' maskUnits='userSpaceOnUse'/>"
        "<rect id='r' x='10' y='20' width='100' height='50' transform='translate(5 5)'/></svg>");
    CSvgEffectRegion region;
    CIntRect bounds;
    // The results below are read only if this succeeds, hence an assertion that ends the test.
    ASSERT_TRUE(Region("r", "f", false, &region, &bounds));
    EXPECT_DOUBLE_EQ(region.x, 1);
    EXPECT_DOUBLE_EQ(region.width, 30);
    // The rectangle's 10 and 20 are moved by translate(5 5) to 15 and 25, while its size of 100 x
    // 50 stays.
    EXPECT_EQ(bounds.x, 15) << "the bounds include the element's own transformation";
    EXPECT_EQ(bounds.y, 25);
    EXPECT_EQ(bounds.width, 100);
    EXPECT_EQ(bounds.height, 50);
    // With user-space units the region's own bounds fields stay 0, even though the caller was
    // given 15 through `bounds`. Only the bounding-box case below has them filled in.
    EXPECT_DOUBLE_EQ(region.boundsX, 0);
    // maskUnits means nothing to a filter: bounding-box units.
    ASSERT_TRUE(Region("r", "mu", false, &region));
    // The default of -10% is taken from the moved bounds: 15 - 0.1 x 100 = 5.
    EXPECT_DOUBLE_EQ(region.x, 5);
    EXPECT_DOUBLE_EQ(region.boundsX, 15);
    EXPECT_DOUBLE_EQ(region.boundsY, 25);
}

// Goes one step further than the region tests: the computed region and its matrix are handed to
// RenderOffscreen, and the resulting picture's pixels are read back.
TEST_F(SvgEffectsTest, RenderOffscreenDrawsTheElementThroughTheRegionMatrix) {
    Prepare(kSvgOpen +
                "<mask id='m' maskUnits='userSpaceOnUse' x='10' y='20' width='20' height='10'/>"
                "<rect id='r' x='15' y='20' width='5' height='5' fill='#00ff00'/></svg>",
            2);
    CSvgEffectRegion region;
    ASSERT_TRUE(Region("r", "m", true, &region));
    // The test owns the returned picture and releases it through PicturePtr.
    PicturePtr offscreen(RenderOffscreen(region, region.pElement, GetRegionMatrix(region), 0));
    ASSERT_TRUE(offscreen);
    // The region is 20 x 10 units and the scale is 2, so the bitmap is 40 x 20 pixels.
    EXPECT_EQ(offscreen->nGetWidth(), 40);
    EXPECT_EQ(offscreen->nGetHeight(), 20);
    // The rectangle covers user x 15..20, y 20..25: pixels 10..19, 0..9 at scale 2.
    EXPECT_EQ(qxtest::nPictureArgb(offscreen.get(), 10, 0), 0xFF00FF00u);
    // The last pixel inside the rectangle. User x 20 maps to (20 - 10) x 2 = 20 and y 25 to (25 -
    // 20) x 2 = 10, both just past it.
    EXPECT_EQ(qxtest::nPictureArgb(offscreen.get(), 19, 9), 0xFF00FF00u);
    // Only alpha is compared, as the colour of a clear pixel does not matter. An unreadable pixel
    // comes back as 0xDEADBEEF, whose alpha is 0xDE, so a failed read cannot pass for transparent.
    EXPECT_EQ(qxtest::nPictureArgb(offscreen.get(), 9, 0) >> 24, 0u);
    EXPECT_EQ(qxtest::nPictureArgb(offscreen.get(), 20, 10) >> 24, 0u);

    // Without a picture there are no drawing services: no bitmap.
    renderer.SetPicture(nullptr);
    // The region still points at the fixture's renderer, so taking the picture away there is
    // enough to make this second call fail, with a null result rather than an empty bitmap.
    EXPECT_EQ(RenderOffscreen(region, region.pElement, GetRegionMatrix(region), 0), nullptr);
}

// ---- Clip paths

constexpr uint32_t kBlue = 0xFF0000FF;

// Probes sit in pairs on both sides of an expected edge. In bounding-box units, x = 0.5 and width
// 0.5 of a box 100 wide at x = 0 give 50 to 100, and height 0.5 of the 50 high box at y = 20 gives
// 20 to 45: pixel (99, 44) is drawn and (60, 45) is not.
TEST_F(SvgEffectsTest, ClipPathsClipToTheirChildrensOutlines) {
    // Transforms apply from the inside out: a child 10 wide is first moved to 5..15 by its own
    // translate(5 0), then doubled to 10..30 by the clip path's scale(2). Nested clips 0..50 and
    // 25..75 leave 25..50. A clip without an outline hides everything instead of being ignored.
    const STPixelCase cases[] = {
        {"user space",
         "<clipPath id='c'><rect x='10' y='10' width='20' height='20'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {29, 29, kBlue}, {9, 15, 0}, {30, 15, 0}, {15, 30, 0}}},
        {"bounding box of a 100 x 50 rectangle",
         "<clipPath id='c' clipPathUnits='objectBoundingBox'>"
         "<rect x='0.5' y='0' width='0.5' height='0.5'/></clipPath>"
         "<rect x='0' y='20' width='100' height='50' fill='blue' clip-path='url(#c)'/>",
         {{50, 20, kBlue}, {99, 44, kBlue}, {49, 30, 0}, {60, 45, 0}, {60, 19, 0}}},
        {"bounding box 0 0 1 1 keeps the element",
         "<clipPath id='c' clipPathUnits='OBJECTBOUNDINGBOX'><rect width='1' height='1'/>"
         "</clipPath>"
         "<rect x='10' y='10' width='30' height='30' fill='blue' clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {39, 39, kBlue}, {40, 40, 0}}},
        {"the clip path's transform",
         "<clipPath id='c' transform='translate(50 0)'><rect width='20' height='20'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{50, 0, kBlue}, {69, 19, kBlue}, {49, 0, 0}, {70, 0, 0}}},
        {"a child's transform inside the clip path's",
         "<clipPath id='c' transform='scale(2)'>"
         "<rect width='10' height='10' transform='translate(5 0)'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{10, 0, kBlue}, {29, 19, kBlue}, {9, 0, 0}, {30, 0, 0}, {10, 20, 0}}},
        {"the element's transform does not move the clip",
         "<clipPath id='c'><rect width='20' height='20'/></clipPath>"
         "<rect width='50' height='50' fill='blue' transform='translate(10 10)' "
         "clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {19, 19, kBlue}, {9, 9, 0}, {20, 20, 0}}},
        {"nested clips intersect",
         "<clipPath id='a'><rect width='50' height='100'/></clipPath>"
         "<clipPath id='b'><rect x='25' width='50' height='100'/></clipPath>"
         "<g clip-path='url(#a)'><rect width='100' height='100' fill='blue' "
         "clip-path='url(#b)'/></g>",
         {{25, 5, kBlue}, {49, 5, kBlue}, {24, 5, 0}, {50, 5, 0}}},
        {"two overlapping children are their union",
         "<clipPath id='c'><rect width='20' height='20'/><rect x='10' y='10' width='20' "
         "height='20'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{15, 15, kBlue}, {5, 5, kBlue}, {25, 25, kBlue}, {25, 5, 0}}},
        {"a missing clip path leaves the element undrawn",
         "<rect width='100' height='100' fill='blue' clip-path='url(#none)'/>",
         {{50, 50, 0}}},
        {"text has no clip outline: everything is clipped away",
         "<clipPath id='c'><text>x</text></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{50, 50, 0}}},
    };
    // No tolerance: the shapes have their edges on whole pixels, so a pixel is either fully blue
    // or untouched.
    ExpectPixels(cases, 0);
}

TEST_F(SvgEffectsTest, ClipPathsOfCirclesUsesAndPathRules) {
    // Both squares run clockwise. A point in the inner one, such as (30, 30), has winding number
    // 2, which nonzero fills and evenodd leaves open, so that single probe tells the rules apart.
    const std::string ring =
        "<path d='M0 0H60V60H0Z M20 20H40V40H20Z' fill='white'/>";  // same direction twice
    // The rule is inherited from the clip path's style, but a child's own clip-rule wins: (80, 10)
    // lies in the inner square of the nonzero path and stays drawn. In the last case the circle's
    // bounds are 10..90, so half of them reaches from 10 to 50 and 55 is outside.
    const STPixelCase cases[] = {
        {"a circle",
         "<clipPath id='c'><circle cx='50' cy='50' r='20'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{50, 50, kBlue}, {50, 32, kBlue}, {35, 35, 0}, {50, 25, 0}}},
        {"a use of a circle",
         "<defs><circle id='d' cx='50' cy='50' r='20'/></defs>"
         "<clipPath id='c'><use href='#d'/></clipPath>"
         "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{50, 50, kBlue}, {35, 35, 0}}},
        {"nonzero by default",
         "<clipPath id='c'>" + ring +
             "</clipPath>"
             "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {30, 30, kBlue}, {70, 70, 0}}},
        {"evenodd on the child",
         "<clipPath id='c'><path d='M0 0H60V60H0Z M20 20H40V40H20Z' clip-rule='evenodd'/>"
         "</clipPath><rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {30, 30, 0}}},
        {"evenodd from the clip path's style, nonzero on the child",
         "<clipPath id='c' style='clip-rule: evenodd'>" + ring +
             "<path d='M70 0H90V20H70Z M75 5H85V15H75Z' clip-rule='nonzero'/></clipPath>"
             "<rect width='100' height='100' fill='blue' clip-path='url(#c)'/>",
         {{10, 10, kBlue}, {30, 30, 0}, {80, 10, kBlue}}},
        {"bounding-box units of a circle's bounds",
         "<clipPath id='c' clipPathUnits='objectBoundingBox'>"
         "<rect width='0.5' height='0.5'/></clipPath>"
         "<circle cx='50' cy='50' r='40' fill='blue' clip-path='url(#c)'/>",
         {{45, 45, kBlue}, {55, 45, 0}, {45, 55, 0}}},
    };
    // Exact comparison holds for circles too. The probe (35, 35) is about 21 units from the
    // centre, just beyond the radius of 20.
    ExpectPixels(cases, 0);
}

// Both bodies give the clip a matrix without an inverse; scale(0 1), for one, has determinant 0.
// The element must vanish, as with any clip that covers nothing.
TEST_F(SvgEffectsTest, CollapsedClipsShowNothingWithoutReachingTheContext) {
    for (const char* body : {
             // Bounds 0.3 wide round to no width: the bounding-box matrix is singular.
             "<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='1' height='1'/>"
             "</clipPath><rect width='0.3' height='50' fill='blue' clip-path='url(#c)'/>",
             "<clipPath id='c' transform='scale(0 1)'><rect width='100' height='100'/>"
             "</clipPath><rect width='50' height='50' fill='blue' clip-path='url(#c)'/>",
         }) {
        SCOPED_TRACE(body);
        Held<CEffectsContext> context = Draw(kSvgOpen + body + "</svg>");
        // Zero calls show that the collapsed clip was recognised before a path list was sent to
        // the context. The pixel alone could not show this.
        EXPECT_EQ(context->nClips, 0);
        EXPECT_EQ(context->Argb(0, 0), 0u);
    }
}

// Two clip paths that name each other must neither loop nor narrow one another; the test finishing
// is half of what it checks.
TEST_F(SvgEffectsTest, MutuallyReferringClipPathsEnd) {
    // Clip paths and their children are not styled: their own clip-path never runs.
    Held<CEffectsContext> context =
        Draw(kSvgOpen +
             "<clipPath id='a' clip-path='url(#b)'><rect width='50' height='50' "
             "clip-path='url(#b)'/></clipPath>"
             "<clipPath id='b' clip-path='url(#a)'><rect x='40' width='50' height='50' "
             "clip-path='url(#a)'/></clipPath>"
             "<rect id='r' width='100' height='100' fill='blue' clip-path='url(#a)'/></svg>");
    // Clip path a covers x 0..50 and b covers 40..90. Had b been applied to a, only 40..50 would
    // be left and this pixel would be empty.
    EXPECT_EQ(context->Argb(10, 10), kBlue);
    // Inside b but outside a, so b has not been added to a either.
    EXPECT_EQ(context->Argb(60, 10), 0u);
}

// ---- Masks

constexpr uint32_t kRed = 0xFFFF0000;

TEST_F(SvgEffectsTest, MasksTurnLuminanceIntoAlpha) {
    // Left without its closing "/>" so that a case can append attributes such as opacity before
    // ending the tag.
    const std::string element =
        "<rect x='10' y='10' width='50' height='50' fill='red' mask='url(#m)'";
    // A mask pixel's luminance multiplies the element's alpha: #808080 turns 255 into 128, or
    // 0x80, and applying it twice gives 128 x 128 / 255 = 64, or 0x40. The opacity cases rely on
    // the same sum: 0.5 applied twice would show as 0x40 instead of 0x80. Content in bounding-box
    // units covers 0.5 x 50 = 25 pixels, from x = 10 to 35.
    const STPixelCase cases[] = {
        {"white keeps the element",
         "<mask id='m'><rect width='100' height='100' fill='white'/></mask>" + element + "/>",
         {{10, 10, kRed}, {59, 59, kRed}, {35, 35, kRed}, {9, 9, 0}, {60, 60, 0}}},
        {"black hides it",
         "<mask id='m'><rect width='100' height='100' fill='black'/></mask>" + element + "/>",
         {{35, 35, 0}}},
        {"grey halves its alpha",
         "<mask id='m'><rect width='100' height='100' fill='#808080'/></mask>" + element + "/>",
         {{35, 35, 0x80FF0000}}},
        {"opacity 0.5 is composited once",
         "<mask id='m'><rect width='100' height='100' fill='white'/></mask>" + element +
             " opacity='0.5'/>",
         {{35, 35, 0x80FF0000}}},
        {"group opacity reaches the masked element once",
         "<mask id='m'><rect width='100' height='100' fill='white'/></mask><g opacity='0.5'>" +
             element + "/></g>",
         {{35, 35, 0x80FF0000}}},
        {"content in bounding-box units",
         "<mask id='m' maskContentUnits='objectBoundingBox'>"
         "<rect width='0.5' height='1' fill='white'/></mask>" +
             element + "/>",
         {{10, 35, kRed}, {34, 35, kRed}, {35, 35, 0}, {59, 35, 0}}},
        {"the region in user space bounds the result",
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='30' height='100'>"
         "<rect width='100' height='100' fill='white'/></mask>" +
             element + "/>",
         {{29, 35, kRed}, {30, 35, 0}}},
        {"a masked group",
         "<mask id='m'><rect width='100' height='100' fill='white'/></mask>"
         "<g mask='url(#m)'><rect x='10' y='10' width='50' height='50' fill='red'/></g>",
         {{35, 35, kRed}}},
        {"the element's transform applies inside the mask",
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='40' height='100'>"
         "<rect width='100' height='100' fill='white'/></mask>"
         "<rect width='50' height='50' fill='red' transform='translate(20 0)' mask='url(#m)'/>",
         {{20, 5, kRed}, {39, 5, kRed}, {19, 5, 0}, {40, 5, 0}}},
        {"a mask reused inside its own masked group applies twice",
         "<mask id='m'><rect width='100' height='100' fill='#808080'/></mask>"
         "<g mask='url(#m)'>" +
             element + "/></g>",
         {{35, 35, 0x40FF0000}}},
        {"clipped, then masked, the element's transformation inside both",
         "<clipPath id='c'><rect width='40' height='100'/></clipPath>"
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='100' height='30'>"
         "<rect width='100' height='100' fill='#808080'/></mask>"
         "<rect width='50' height='50' fill='red' transform='translate(10 10)' "
         "clip-path='url(#c)' mask='url(#m)'/>",
         {{10, 10, 0x80FF0000}, {39, 29, 0x80FF0000}, {41, 20, 0}, {20, 31, 0}, {9, 20, 0}}},
        {"a missing mask leaves the element undrawn",
         "<rect width='50' height='50' fill='red' mask='url(#none)'/>",
         {{25, 25, 0}}},
    };
    // A tolerance of 2 absorbs rounding, since half of 255 is 127.5, but is far too small to hide
    // an opacity or a mask applied twice.
    ExpectPixels(cases, 2);
}

// Looks at the calls rather than the pixels: a mask together with an opacity must still end in a
// single painted image.
TEST_F(SvgEffectsTest, MaskedElementPaintsOneImageOverItsRegion) {
    Held<CEffectsContext> context =
        Draw(kSvgOpen +
             "<mask id='m'><rect width='100' height='100' fill='white'/></mask>"
             "<rect x='10' y='20' width='100' height='50' fill='red' opacity='0.5' "
             "mask='url(#m)'/></svg>");
    // Must hold before painted[0] is read.
    ASSERT_EQ(context->painted.size(), 1u);
    // The image covers the whole mask region, not just the element: bounds 10 20 100 50 widen to 0
    // 15 120 60. It is not cut to the 100-pixel context either.
    EXPECT_DOUBLE_EQ(context->painted[0].x, 0);
    EXPECT_DOUBLE_EQ(context->painted[0].y, 15);
    EXPECT_DOUBLE_EQ(context->painted[0].width, 120);
    EXPECT_DOUBLE_EQ(context->painted[0].height, 60);
}

// Checks that lowering the bitmap's resolution changes neither the place nor the size of what is
// drawn.
TEST_F(SvgEffectsTest, DeviceScaleThreeWithTheCapStillCoversTheRegion) {
    // A 500-unit region at scale 3 is drawn at scale 2 (1000 pixels) and stretched back.
    Held<CEffectsContext> context =
        Draw(kSvgOpen +
                 "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='500' height='100'>"
                 "<rect width='500' height='100' fill='white'/></mask>"
                 "<rect x='10' y='10' width='30' height='30' fill='red' mask='url(#m)'/></svg>",
             100, 100, 3);
    ASSERT_EQ(context->painted.size(), 1u);
    // The destination stays in user units: 500, although the bitmap behind it is 1000 pixels wide.
    EXPECT_DOUBLE_EQ(context->painted[0].width, 500);
    // The probes use plain user coordinates although the scale is 3: the scale passed to RenderAt
    // sets the resolution of the offscreen bitmap and does not enlarge the drawing on the context.
    EXPECT_TRUE(ArgbNear(context->Argb(10, 10), kRed, 2));
    EXPECT_TRUE(ArgbNear(context->Argb(39, 39), kRed, 2));
    // The rectangle ends at 40. Pixel 40 itself is not probed, and from 41 on nothing may be
    // drawn.
    EXPECT_EQ(context->Argb(41, 41), 0u);
}

// Circular references and regions without area must leave the element undrawn, not drawn unmasked.
// This differs from the mask reused on a nested element in MasksTurnLuminanceIntoAlpha, which is
// no cycle, because the mask's own content does not refer back to it.
TEST_F(SvgEffectsTest, HostileMasksEndAndDrawNothing) {
    for (const char* body : {
             // The mask's content masks itself, with and without an id to stop it.
             "<mask id='m'><rect width='100' height='100' fill='white' mask='url(#m)'/></mask>"
             "<rect width='50' height='50' fill='red' mask='url(#m)'/>",
             "<mask id='m'><rect id='i' width='100' height='100' fill='white' mask='url(#m)'/>"
             "<rect width='100' height='100' fill='white' mask='url(#m)'/></mask>"
             "<rect width='50' height='50' fill='red' mask='url(#m)'/>",
             // Two masks whose contents mask each other.
             "<mask id='a'><rect width='100' height='100' fill='white' mask='url(#b)'/></mask>"
             "<mask id='b'><rect width='100' height='100' fill='white' mask='url(#a)'/></mask>"
             "<rect width='50' height='50' fill='red' mask='url(#a)'/>",
             // Regions without area.
             "<mask id='m' maskUnits='userSpaceOnUse' width='-5'><rect width='100' "
             "height='100' fill='white'/></mask><rect width='50' height='50' fill='red' "
             "mask='url(#m)'/>",
             "<mask id='m' width='0'><rect width='100' height='100' fill='white'/></mask>"
             "<rect width='50' height='50' fill='red' mask='url(#m)'/>",
             "<mask id='m' maskContentUnits='objectBoundingBox' maskUnits='userSpaceOnUse'>"
             "<rect width='1' height='1' fill='white'/></mask>"
             "<rect width='0' height='50' fill='red' mask='url(#m)'/>",
             // The mask's content draws the masked element again.
             "<mask id='m'><use href='#r'/></mask>"
             "<rect id='r' width='50' height='50' fill='white' mask='url(#m)'/>",
         }) {
        SCOPED_TRACE(body);
        // Getting past this line already shows that the references ended. Draw also expects
        // RenderAt to return 1, so a cycle does not make the whole rendering fail.
        Held<CEffectsContext> context = Draw(kSvgOpen + body + "</svg>");
        // In all but the zero-width case (25, 25) lies inside the masked rectangle, so an element
        // drawn without its mask would show here.
        EXPECT_EQ(context->Argb(25, 25), 0u);
    }
}

}  // namespace
