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

    std::vector<CDblRect> painted;  // PaintImageInRectEx rectangles
    int32_t nClips = 0;
    int32_t nClipItems = 0;

    void PaintImageInRectEx(CPicture* picture, const CDblRect* rect) override {
        if (rect != nullptr) painted.push_back(*rect);
        CDrawContextGdiPlus::PaintImageInRectEx(picture, rect);
    }
    void ClipToPathList(const CPathList* list) override {
        ++nClips;
        nClipItems += list != nullptr ? list->nGetCount() : 0;
        CDrawContextGdiPlus::ClipToPathList(list);
    }

    uint32_t Argb(int32_t x, int32_t y) { return qxtest::nReadArgb(this, x, y); }

private:
    ~CEffectsContext() override = default;
};

Held<CEffectsContext> NewContext(int32_t width, int32_t height) {
    return qxtest::AttachArgbBitmap(new CEffectsContext, width, height);
}

// The pixel at (x, y from the top) of a picture as 0xAARRGGBB.
uint32_t PictureArgb(CPicture* picture, int32_t x, int32_t y) {
    Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects || effects->pLock() == nullptr) return 0xDEADBEEF;
    PackedColour c;
    const POINT at{x, y};
    const int32_t inside = effects->nGetPixel(&at, &c);
    effects->Unlock();
    if (inside == 0) return 0xDEADBEEF;
    return (uint32_t{c.nAlpha} << 24) | (uint32_t{c.nRed} << 16) | (uint32_t{c.nGreen} << 8) |
           c.nBlue;
}

const std::string kSvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";

class SvgEffectsTest : public qxtest::SvgDocumentFixture {
protected:
    ~SvgEffectsTest() override { renderer.Reset(); }

    // A renderer over the loaded document, its pre-pass run.
    void Prepare(const std::string& text, double scale = 1) {
        renderer.Reset();
        Load(text);
        renderer.SetDocument(picture->pGetDocument(), SvgColourScheme{});
        renderer.SetPicture(picture.get());
        renderer.SetDeviceScale(scale, scale);
        Held<IXmlNode> root(picture->pFindRoot());
        ASSERT_TRUE(root);
        renderer.EnsurePrePass(root.get());
    }
    // The region of the "mask" or "filter" element `unitsId` over the element `id`.
    bool Region(const char* id, const char* unitsId, bool isMask, CSvgEffectRegion* region,
                CIntRect* bounds = nullptr) {
        region->pRenderer = &renderer;
        region->pElement = renderer.pFindElementById(id);
        EXPECT_NE(region->pElement, nullptr) << id;
        Held<CEffectsContext> context = NewContext(4, 4);
        return bComputeEffectRegion(region, context.get(), renderer.pFindElementById(unitsId),
                                    isMask, bounds);
    }
    Held<CEffectsContext> Draw(const std::string& text, int32_t width = 100, int32_t height = 100,
                               double scale = 1) {
        Load(text);
        Held<CEffectsContext> context = NewContext(width, height);
        EXPECT_EQ(picture->RenderAt(context.get(), scale, scale, nullptr), 1);
        return context;
    }

    CSvgRenderer renderer;
};

// ---- Effect regions

TEST_F(SvgEffectsTest, RegionsFromUnitsDefaultsAndTheDeviceScale) {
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
        const SIZE pixels = GetRegionPixelSize(region);
        EXPECT_EQ(pixels.cx, c.pixelsX);
        EXPECT_EQ(pixels.cy, c.pixelsY);
        // The region's corner lands on the bitmap's origin, its far corner on the far edge.
        const CMatrix m = GetRegionMatrix(region);
        EXPECT_NEAR(m.At(0, 0) * region.x + m.At(0, 2), 0, 1e-9);
        EXPECT_NEAR(m.At(1, 1) * (region.y + region.height) + m.At(1, 2),
                    region.scaleY * region.height, 1e-9);
    }
}

TEST_F(SvgEffectsTest, RegionsWithoutAreaOrBoundsFail) {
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
    CSvgEffectRegion region;
    EXPECT_FALSE(Region("r", "m", true, &region));
    CIntRect bounds;
    EXPECT_FALSE(Region("r", "u", true, &region, &bounds));
    EXPECT_TRUE(Region("r", "u", true, &region));
}

TEST_F(SvgEffectsTest, FilterRegionsReadFilterUnitsAndHandBoundsBack) {
    Prepare(
        kSvgOpen +
        "<filter id='f' filterUnits='userSpaceOnUse' x='1' y='2' width='30' height='40'/>"
        "<filter id='mu' maskUnits='userSpaceOnUse'/>"
        "<rect id='r' x='10' y='20' width='100' height='50' transform='translate(5 5)'/></svg>");
    CSvgEffectRegion region;
    CIntRect bounds;
    ASSERT_TRUE(Region("r", "f", false, &region, &bounds));
    EXPECT_DOUBLE_EQ(region.x, 1);
    EXPECT_DOUBLE_EQ(region.width, 30);
    EXPECT_EQ(bounds.x, 15) << "the bounds include the element's own transformation";
    EXPECT_EQ(bounds.y, 25);
    EXPECT_EQ(bounds.width, 100);
    EXPECT_EQ(bounds.height, 50);
    EXPECT_DOUBLE_EQ(region.boundsX, 0);
    // maskUnits means nothing to a filter: bounding-box units.
    ASSERT_TRUE(Region("r", "mu", false, &region));
    EXPECT_DOUBLE_EQ(region.x, 5);
    EXPECT_DOUBLE_EQ(region.boundsX, 15);
    EXPECT_DOUBLE_EQ(region.boundsY, 25);
}

TEST_F(SvgEffectsTest, RenderOffscreenDrawsTheElementThroughTheRegionMatrix) {
    Prepare(kSvgOpen +
                "<mask id='m' maskUnits='userSpaceOnUse' x='10' y='20' width='20' height='10'/>"
                "<rect id='r' x='15' y='20' width='5' height='5' fill='#00ff00'/></svg>",
            2);
    CSvgEffectRegion region;
    ASSERT_TRUE(Region("r", "m", true, &region));
    PicturePtr offscreen(RenderOffscreen(region, region.pElement, GetRegionMatrix(region), 0));
    ASSERT_TRUE(offscreen);
    EXPECT_EQ(offscreen->nGetWidth(), 40);
    EXPECT_EQ(offscreen->nGetHeight(), 20);
    // The rectangle covers user x 15..20, y 20..25: pixels 10..19, 0..9 at scale 2.
    EXPECT_EQ(PictureArgb(offscreen.get(), 10, 0), 0xFF00FF00u);
    EXPECT_EQ(PictureArgb(offscreen.get(), 19, 9), 0xFF00FF00u);
    EXPECT_EQ(PictureArgb(offscreen.get(), 9, 0) >> 24, 0u);
    EXPECT_EQ(PictureArgb(offscreen.get(), 20, 10) >> 24, 0u);

    // Without a picture there are no drawing services: no bitmap.
    renderer.SetPicture(nullptr);
    EXPECT_EQ(RenderOffscreen(region, region.pElement, GetRegionMatrix(region), 0), nullptr);
}

}  // namespace
