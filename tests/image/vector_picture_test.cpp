// Vector pictures placed, mirrored, tiled and cached, through a picture that renders three
// bands of a 20 x 10 document: red [0, 10), blue [10, 15), green [15, 20).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "image/pictures/vector_picture.h"
#include "image/pictures/vector_rendering.h"
#include "picture_test_support.h"

namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000 blue. Black is what an
// undrawn pixel of the bitmap context reads as, and the tests use it to mean "nothing here".
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// A picture with a known look whose cache mode, size, view box and identity are set by the test.
// The base class's Draw works out placement and caching and calls back into these overrides; the
// test then checks the pixels and how often RenderAt ran.
class CBandsPicture final : public CVectorPicture {
public:
    CBandsPicture(int32_t mode, std::array<double, 2> size = {20, 10},
                  std::optional<std::array<double, 4>> viewBox = std::nullopt,
                  uint64_t identity = 0)
        : CVectorPicture(nullptr),
          m_mode(mode),
          m_size(size),
          m_viewBox(viewBox),
          m_identity(identity) {}

    // Counts calls of RenderAt. A draw served from a kept rendering leaves it unchanged, which is
    // how the tests tell reuse from a new rendering.
    int32_t renders = 0;
    double lastScaleX = 0;

    uint64_t nGetRenderIdentity() override { return m_identity; }
    // Draws in document units and does not apply the scale itself: the context it is given must
    // already map them to pixels. The three bands always span 0 to 20, whatever size or view box
    // was set, so a smaller document or a view box shows a part of them.
    int32_t RenderAt(IDrawContext* context, double scaleX, double, const CDblRect*) override {
        ++renders;
        lastScaleX = scaleX;
        Band(context, 0, 10, 0x0000FF);
        Band(context, 10, 5, 0xFF0000);
        Band(context, 15, 5, 0x00FF00);
        return 1;
    }
    int32_t nGetRenderCacheMode(IDrawContext*, CDrawParams*) override { return m_mode; }
    void GetDocumentSize(double* size) override {
        size[0] = m_size[0];
        size[1] = m_size[1];
    }
    // Answers false and leaves the box untouched when the picture has none; otherwise fills x, y,
    // width and height.
    bool bGetViewBox(double* box) override {
        if (!m_viewBox) return false;
        for (int i = 0; i < 4; ++i)
            box[i] = (*m_viewBox)[i];
        return true;
    }
    // The cast drops the fraction, so a size of 0.5 becomes 0 while -3 stays negative.
    int32_t nGetWidth() override { return static_cast<int32_t>(m_size[0]); }
    int32_t nGetHeight() override { return static_cast<int32_t>(m_size[1]); }

private:
    static void Band(IDrawContext* context, int32_t x, int32_t width, uint32_t colour) {
        const ColourValue value(colour);
        const CDrawBrush brush(&value);
        const CIntRect rect(x, 0, width, 10);
        context->DrawRectFilled(&brush, nullptr, &rect);
    }

    int32_t m_mode;
    std::array<double, 2> m_size;
    std::optional<std::array<double, 4>> m_viewBox;
    uint64_t m_identity;
};

using BandsPtr = std::unique_ptr<CBandsPicture, PictureRelease>;
// The reference taken here is the one that PictureRelease gives back when the pointer goes.
BandsPtr MakeBands(int32_t mode, std::array<double, 2> size = {20, 10},
                   std::optional<std::array<double, 4>> viewBox = std::nullopt,
                   uint64_t identity = 0) {
    auto* picture = new CBandsPicture(mode, size, viewBox, identity);
    picture->AddRef();
    return BandsPtr(picture);
}

struct Expected {
    int32_t x;
    int32_t y;
    COLORREF colour;
};

void ExpectRow(IDrawContext* context, const std::vector<Expected>& pixels, const char* what) {
    for (const Expected& p : pixels)
        EXPECT_EQ(PixelAt(context, p.x, p.y), p.colour) << what << " at " << p.x << ", " << p.y;
}

TEST(VectorPicture, PlacesTheDocumentByDisplayModeInEveryCacheMode) {
    // The target spans x 5 to 45 and y 5 to 25. Natural puts the document at 5, 5: red to 15, blue
    // to 20, green to 25. Stretched doubles it: red to 25, blue to 35, green to 45. Fit gives the
    // same here, as 40 x 20 has the document's 2:1 shape. Centred starts at 5 + (40 - 20) / 2 = 15
    // and 5 + (20 - 10) / 2 = 10. Bottom right starts at 45 - 20 = 25 and 25 - 10 = 15. Mirrored
    // runs green to 10, blue to 15, red to 25.
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t mirror;
        std::vector<Expected> pixels;
    } cases[] = {
        {"natural",
         CDrawParams::kModeNatural,
         0,
         {{6, 6, kRed}, {17, 6, kBlue}, {22, 6, kGreen}, {27, 6, kBlack}, {6, 17, kBlack}}},
        {"stretched",
         CDrawParams::kModeStretched,
         0,
         {{5, 6, kRed}, {24, 22, kRed}, {28, 6, kBlue}, {38, 22, kGreen}}},
        {"centred",
         CDrawParams::kModeNaturalCentred,
         0,
         {{14, 14, kBlack}, {16, 11, kRed}, {27, 11, kBlue}, {32, 11, kGreen}, {37, 11, kBlack}}},
        {"fit", 5, 0, {{6, 10, kRed}, {30, 10, kBlue}, {44, 24, kGreen}, {6, 2, kBlack}}},
        {"natural, bottom right",
         CDrawParams::kModeNatural | CDrawParams::kAlignRight | CDrawParams::kAlignBottom,
         0,
         {{24, 16, kBlack}, {26, 16, kRed}, {44, 24, kGreen}}},
        {"mirrored",
         CDrawParams::kModeNatural,
         1,
         {{6, 6, kGreen}, {12, 6, kBlue}, {17, 6, kRed}, {24, 6, kRed}, {26, 6, kBlack}}},
    };
    for (int32_t mode : {CVectorPicture::kRenderDirect, CVectorPicture::kRenderPrivate}) {
        for (const Case& c : cases) {
            // A new picture for each case, so a rendering kept from the previous case cannot stand
            // in for this one.
            auto picture = MakeBands(mode);
            ContextPtr context = MakeBitmapContext(50, 30);
            CDrawParams params;
            params.SetDisplayFlags(c.flags);
            params.SetMirrorX(c.mirror);
            // The fields are x, y, width and height, not right and bottom: the far corner is 45,
            // 25.
            const CDblRect target{5, 5, 40, 20};
            EXPECT_EQ(picture->Draw(context.get(), &params, &target, nullptr, nullptr), 1);
            ExpectRow(context.get(), c.pixels, c.what);
        }
    }
}

TEST(VectorPicture, MirrorsAPartAroundItsOwnWidth) {
    auto picture = MakeBands(CVectorPicture::kRenderDirect);
    // The part holds blue (10 to 15) and green (15 to 20) and is drawn at natural size from x = 0.
    // Mirrored, the two swap inside columns 0 to 10. Turning the whole 20-unit document round
    // instead would move them out of that range or bring red in.
    const CIntRect part(10, 0, 10, 10);
    for (int32_t mirror : {0, 1}) {
        ContextPtr context = MakeBitmapContext(30, 10);
        CDrawParams params;
        params.SetMirrorX(mirror);
        const CDblRect target{0, 0, 30, 10};
        picture->Draw(context.get(), &params, &target, &part, nullptr);
        ExpectRow(context.get(), {{2, 5, mirror ? kGreen : kBlue}, {7, 5, mirror ? kBlue : kGreen}},
                  "part");
    }
}

TEST(VectorPicture, ViewBoxMapsOntoTheDocumentSize) {
    // The right half of the bands fills the whole 20 x 10 document.
    auto picture =
        MakeBands(CVectorPicture::kRenderDirect, {20, 10}, std::array<double, 4>{10, 0, 10, 5});
    ContextPtr context = MakeBitmapContext(20, 10);
    const CDblRect target{0, 0, 20, 10};
    // Without parameters the document is placed at its natural size. The 10 x 5 view box is scaled
    // by 2 both ways, so blue covers columns 0 to 10 and green 10 to 20, and row 8 shows document
    // row 4.
    picture->Draw(context.get(), nullptr, &target, nullptr, nullptr);
    ExpectRow(context.get(), {{2, 8, kBlue}, {8, 2, kBlue}, {12, 2, kGreen}, {18, 8, kGreen}},
              "view box");
}

TEST(VectorPicture, EmptyViewBoxesAndSizesDrawNothing) {
    // Zero width, zero height and negative width. Each must be refused before rendering, because
    // scaling a view box to the document divides by its sides.
    const std::array<double, 4> boxes[] = {{0, 0, 0, 10}, {0, 0, 20, 0}, {0, 0, -1, 10}};
    for (const auto& box : boxes) {
        for (uint32_t flags : {CDrawParams::kModeNatural, CDrawParams::kModeTiled}) {
            auto picture = MakeBands(CVectorPicture::kRenderDirect, {20, 10}, box);
            ContextPtr context = MakeBitmapContext(20, 10);
            CDrawParams params;
            params.SetDisplayFlags(flags);
            const CDblRect target{0, 0, 20, 10};
            // 0 reports that nothing was drawn. The render count proves that RenderAt was not
            // reached, and the black pixel that the context is untouched.
            EXPECT_EQ(picture->Draw(context.get(), &params, &target, nullptr, nullptr), 0);
            EXPECT_EQ(picture->renders, 0);
            EXPECT_EQ(PixelAt(context.get(), 5, 5), kBlack);
        }
    }
    // 0.5 x 0.5 is positive but has no whole pixel: its width and height are cut to 0, and steps
    // of that size would never cross the target.
    for (const std::array<double, 2>& size : {std::array<double, 2>{0, 10}, {0.5, 0.5}, {-3, 10}}) {
        auto picture = MakeBands(CVectorPicture::kRenderDirect, size);
        ContextPtr context = MakeBitmapContext(20, 10);
        CDrawParams params;
        params.SetDisplayFlags(CDrawParams::kModeTiled);
        const CDblRect target{0, 0, 20, 10};
        EXPECT_EQ(picture->Draw(context.get(), &params, &target, nullptr, nullptr), 0);
        EXPECT_EQ(picture->renders, 0);
    }
}

TEST(VectorPicture, TilesRepeatTheRenderedDocumentAcrossTheTarget) {
    // A 10 x 10 document showing the first ten units across: red and blue halves... of
    // which only red shows, so the tile is the view box 5..15: red then blue.
    auto picture =
        MakeBands(CVectorPicture::kRenderDirect, {10, 10}, std::array<double, 4>{5, 0, 10, 10});
    ContextPtr context = MakeBitmapContext(40, 10);
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeTiled);
    // 35 units hold three and a half tiles of 10. The last one is cut after its red half, so x =
    // 32 is red and x = 36 stays black.
    const CDblRect target{0, 0, 35, 10};
    EXPECT_EQ(picture->Draw(context.get(), &params, &target, nullptr, nullptr), 1);
    // The document is rendered once and that rendering is repeated for each tile, rather than
    // rendered anew four times.
    EXPECT_EQ(picture->renders, 1);
    ExpectRow(context.get(),
              {{2, 5, kRed},
               {7, 5, kBlue},
               {12, 5, kRed},
               {17, 5, kBlue},
               {32, 5, kRed},
               {36, 5, kBlack}},
              "tiles");
}

TEST(VectorPicture, PrivateRenderingIsReusedUntilTheParametersOrSizeChange) {
    auto picture = MakeBands(CVectorPicture::kRenderPrivate);
    ContextPtr context = MakeBitmapContext(50, 30);
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    // Captures the parameters by reference, so each draw sees the changes made to them between
    // calls.
    const auto draw = [&](double width) {
        const CDblRect target{0, 0, width, 10};
        picture->Draw(context.get(), &params, &target, nullptr, nullptr);
    };
    draw(20);
    draw(20);
    EXPECT_EQ(picture->renders, 1);
    params.nSetCurrentFrame(3);  // the frame alone does not matter
    draw(20);
    // Sizes are compared with a tolerance: a difference of 1e-7 keeps the rendering, while the
    // 1e-5 below makes a new one. This lets rounding noise in a computed target pass without a new
    // rendering.
    draw(20 + 1e-7);
    EXPECT_EQ(picture->renders, 1);
    draw(20 + 1e-5);
    EXPECT_EQ(picture->renders, 2);
    params.SetMirrorX(1);
    // The width is the same as in the draw before, so the third rendering is due to the mirroring
    // alone.
    draw(20 + 1e-5);
    EXPECT_EQ(picture->renders, 3);
    // Mirrored, green covers columns 0 to 5. Reading it proves that the new rendering reached the
    // context, not just that one was made.
    EXPECT_EQ(PixelAt(context.get(), 2, 5), kGreen);
}

TEST(VectorPicture, TargetsBelowOnePixelRenderDirectly) {
    auto picture = MakeBands(CVectorPicture::kRenderPrivate);
    ContextPtr context = MakeBitmapContext(20, 10);
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    // Half a pixel wide, so there is no whole-pixel bitmap to keep. The picture asks for a private
    // rendering, yet each of the two draws calls RenderAt.
    const CDblRect target{0, 0, 0.5, 10};
    picture->Draw(context.get(), &params, &target, nullptr, nullptr);
    picture->Draw(context.get(), &params, &target, nullptr, nullptr);
    EXPECT_EQ(picture->renders, 2);
}

TEST(VectorPicture, ScaledViewportsGetARenderingAtTheViewportScale) {
    auto picture = MakeBands(CVectorPicture::kRenderPrivate);
    ContextPtr context = MakeBitmapContext(50, 30);
    {
        // The inner scope gives the surface back before the drawing starts; the mapping set on its
        // device context stays in force for the draw.
        SurfacePtr surface(context->pGetSurface());
        ISurfaceDc* side = surface->pGetDcSide();
        HDC dc = side->hGetDC();
        // This has to come before the extents: in the default MM_TEXT mode GDI ignores changes to
        // them. A window of 10 against a viewport of 20 makes one logical unit 2 device pixels.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 10, 10, nullptr);
        SetViewportExtEx(dc, 20, 20, nullptr);
        side->ReleaseDC(dc);
    }
    const CDblRect target{0, 0, 20, 10};
    picture->Draw(context.get(), nullptr, &target, nullptr, nullptr);
    EXPECT_EQ(picture->renders, 1);
    // The rendering is made at device resolution, 20 / 10 = 2, instead of being made at scale 1
    // and enlarged.
    EXPECT_DOUBLE_EQ(picture->lastScaleX, 2.0);
    // Pixels read in logical units: 20 x 10 of them cover 40 x 20 device pixels.
    ExpectRow(context.get(), {{5, 5, kRed}, {12, 5, kBlue}, {17, 5, kGreen}, {22, 5, kBlack}},
              "viewport");
}

TEST(VectorPicture, SharedRenderingsAreKeptOncePerIdentityAndFreedWithTheLastUser) {
    // The count covers the whole process, so the test measures from this baseline rather than
    // assuming an empty cache.
    const size_t before = vector_render_cache::nGetCount();
    {
        auto first = MakeBands(CVectorPicture::kRenderShared, {20, 10}, std::nullopt, 7);
        auto second = MakeBands(CVectorPicture::kRenderShared, {20, 10}, std::nullopt, 7);
        auto other = MakeBands(CVectorPicture::kRenderShared, {20, 10}, std::nullopt, 8);
        ContextPtr context = MakeBitmapContext(20, 10);
        const CDblRect target{0, 0, 20, 10};
        first->Draw(context.get(), nullptr, &target, nullptr, nullptr);
        second->Draw(context.get(), nullptr, &target, nullptr, nullptr);
        // Two separate pictures with identity 7 share one rendering: whichever draws first makes
        // it and the other reuses it.
        EXPECT_EQ(first->renders + second->renders, 1);
        EXPECT_EQ(vector_render_cache::nGetCount(), before + 1);
        other->Draw(context.get(), nullptr, &target, nullptr, nullptr);
        EXPECT_EQ(other->renders, 1);
        EXPECT_EQ(vector_render_cache::nGetCount(), before + 2);
        // The second picture still uses the rendering of identity 7, so the count stays at two.
        // Both entries go when the scope ends and the last users are released.
        first.reset();
        EXPECT_EQ(vector_render_cache::nGetCount(), before + 2);
        EXPECT_EQ(PixelAt(context.get(), 12, 5), kBlue);
    }
    EXPECT_EQ(vector_render_cache::nGetCount(), before);
}

}  // namespace
