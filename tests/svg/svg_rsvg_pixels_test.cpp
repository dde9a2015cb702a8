// Pixels of antialiased shapes, strokes, dashes and fill rules against rsvg-convert, the
// reference renderer (skipped when it is not installed), within a stated tolerance; and
// hostile documents that must draw what their safe reading gives.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/gdiplus/gdip_draw_context.h"
#include "foundation/held_reference.h"
#include "foundation/vm_links.h"
#include "host/components/xml_manager.h"
#include "host/vm/services.h"
#include "support/argb_bitmap_context.h"
#include "support/rsvg_reference.h"
#include "support/svg_document_fixture.h"
#include "svg/svg_picture.h"
#include "svg/svg_renderer.h"

namespace {

// Side of the square image in pixels. Document writes the same 64 into its markup as text, so the
// two must change together.
constexpr int32_t kSide = 64;

// A pixel counts as different when a channel is off by more than this; antialiased edges
// of two rasterisers differ by less on all but a few pixels.
constexpr int kChannelThreshold = 64;
// Of 64 * 64 = 4096 pixels at most 40 may differ. The mean below catches the other kind of error,
// a slight shift in colour over a large area that keeps each pixel under the threshold.
constexpr double kMaxDifferentShare = 0.01;
constexpr double kMaxMeanDifference = 1.5;  // per channel, over all pixels

using Pixels = std::vector<uint32_t>;  // 0xRRGGBB, opaque over white

// The white rectangle comes first so that both renderers blend edges against the same opaque
// ground and not against transparency.
std::string Document(const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
           "<rect width='64' height='64' fill='#ffffff'/>" +
           body + "</svg>";
}

bool bRenderWithRsvg(const std::string& text, Pixels* out) {
    std::vector<uint8_t> rgb;
    const png_color white = {255, 255, 255};
    // On failure out is left as it was, so the caller must check the result before comparing.
    if (!qxtest::bRenderWithRsvg(text, PNG_FORMAT_RGB, &white, kSide, kSide, &rgb)) return false;
    // The reference arrives as three bytes per pixel in red, green, blue order; each triple is
    // packed into one number so both images have the same form.
    out->resize(size_t{kSide} * kSide);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    return true;
}

class SvgPixelsTest : public qxtest::SvgDocumentFixture {
protected:
    // The document drawn by the module at its own size, read back over white.
    Pixels Render(const std::string& text) {
        CSvgPicture* picture = Load(text);
        Held<CDrawContextGdiPlus> context =
            qxtest::AttachArgbBitmap(new CDrawContextGdiPlus(nullptr), kSide, kSide);
        EXPECT_EQ(picture->RenderAt(context.get(), 1, 1, nullptr), 1);
        // Pixels start at 0, which is black. One that cannot be read stays that way and shows up
        // as a difference on a white ground instead of passing unnoticed.
        Pixels pixels(size_t{kSide} * kSide);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                PackedColour c;
                const POINT at{x, y};
                if (!context->bReadPixel(&at, &c)) continue;
                // Over white, for documents that leave pixels transparent.
                auto over = [&](int v) { return (v * c.nAlpha + 255 * (255 - c.nAlpha)) / 255; };
                // Blending gives opaque values: black at alpha 127 becomes (0 * 127 + 255 * 128) /
                // 255 = 128, and a fully transparent pixel becomes white, whatever its colour.
                pixels[size_t(y) * kSide + x] = (uint32_t(over(c.nRed)) << 16) |
                                                (uint32_t(over(c.nGreen)) << 8) |
                                                uint32_t(over(c.nBlue));
            }
        }
        return pixels;
    }
};

struct STDifference {
    // A fraction from 0 to 1, not a percentage; it is multiplied by 100 only for printing.
    double dDifferentShare = 0;
    double dMeanDifference = 0;
};

// Expects two images of the same, non-zero size: the loop stops at the shorter one, but the
// divisors come from a.
STDifference Compare(const Pixels& a, const Pixels& b) {
    STDifference d;
    int64_t different = 0, total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // The largest difference of the three channels decides, so a pixel is counted once at
        // most. One that is off by 70 in red alone counts as different and adds 70 to the total.
        int worst = 0;
        for (int shift : {16, 8, 0}) {
            const int diff = std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
            worst = std::max(worst, diff);
            total += diff;
        }
        // Adds 1 or 0. The comparison is strict, so a difference of exactly 64 still passes.
        different += worst > kChannelThreshold;
    }
    d.dDifferentShare = double(different) / double(a.size());
    d.dMeanDifference = double(total) / double(a.size() * 3);
    return d;
}

TEST_F(SvgPixelsTest, ShapesStrokesAndDashesMatchTheReferenceRenderer) {
    if (!qxtest::bHaveRsvgConvert()) GTEST_SKIP() << "rsvg-convert is not installed";
    // Each body is drawn inside Document's white 64 by 64 frame; the name only labels messages.
    // Several variants share one picture, so a failure names the group and not the single shape.
    const struct {
        const char* name;
        const char* body;
    } cases[] = {
        {"antialiased circle and ellipse",
         "<circle cx='20' cy='20' r='15.3' fill='#2040c0'/>"
         "<ellipse cx='44' cy='44' rx='17' ry='9' fill='#c02020' stroke='#000000' "
         "stroke-width='2.5' transform='rotate(30 44 44)'/>"},
        {"rounded rect and path curves",
         "<rect x='4.5' y='4.5' width='30' height='20' rx='6' fill='#20a020'/>"
         "<path d='M 8 60 C 8 30 56 30 56 60 Q 32 44 8 60 Z' fill='#8030c0'/>"
         "<path d='M 40 6 a 10 8 0 1 1 0 16' fill='none' stroke='#000000' stroke-width='2'/>"},
        {"caps",
         "<g stroke='#000000' stroke-width='9'>"
         "<line x1='12' y1='10' x2='52' y2='10' stroke-linecap='butt'/>"
         "<line x1='12' y1='30' x2='52' y2='30' stroke-linecap='round'/>"
         "<line x1='12' y1='50' x2='52' y2='50' stroke-linecap='square'/></g>"},
        {"joins",
         "<g fill='none' stroke='#0000ff' stroke-width='7'>"
         "<polyline points='6 18 16 6 26 18' stroke-linejoin='miter'/>"
         "<polyline points='36 18 46 6 56 18' stroke-linejoin='round'/>"
         "<polyline points='6 42 16 30 26 42' stroke-linejoin='bevel'/></g>"},
        {"miter limit",
         "<g fill='none' stroke='#000000' stroke-width='5'>"
         "<polyline points='6 50 16 10 26 50' stroke-miterlimit='10'/>"
         "<polyline points='38 50 48 10 58 50' stroke-miterlimit='2'/></g>"},
        // The pen has no dash offset: stroke-dashoffset is not drawn.
        {"dashes",
         "<g stroke='#000000' stroke-width='4'>"
         "<line x1='4' y1='8' x2='60' y2='8' stroke-dasharray='10 5'/>"
         "<line x1='4' y1='20' x2='60' y2='20' stroke-dasharray='10,5' stroke-width='3'/>"
         "<line x1='4' y1='32' x2='60' y2='32' stroke-dasharray='8 4 2 4'/>"
         "<line x1='4' y1='44' x2='60' y2='44' stroke-dasharray='6'/>"
         "<rect x='8' y='52' width='48' height='8' fill='none' stroke-width='2' "
         "stroke-dasharray='5 3'/></g>"},
        {"fill rules",
         "<polygon points='16 2 26 30 2 12 30 12 6 30' fill='#000080' fill-rule='evenodd'/>"
         "<polygon points='48 2 58 30 34 12 62 12 38 30' fill='#000080' fill-rule='nonzero'/>"
         "<path d='M 4 36 h 24 v 24 h -24 z M 10 42 v 12 h 12 v -12 z' fill='#800000' "
         "fill-rule='evenodd'/>"
         "<path d='M 36 36 h 24 v 24 h -24 z M 42 42 v 12 h 12 v -12 z' fill='#800000'/>"},
        {"units, use and a nested viewport",
         "<defs><circle id='c' r='0.1in' fill='#008080'/></defs>"
         "<use href='#c' x='12' y='12'/><use href='#c' x='75%' y='25%'/>"
         // Clip regions are whole pixels on the GDI+ context: the content stays inside.
         "<svg x='8' y='36' width='48' height='24' viewBox='0 0 10 10'>"
         "<rect x='1' y='1' width='8' height='8' fill='#c08000'/>"
         "<circle cx='5' cy='5' r='30%' fill='#0000c0'/></svg>"},
        {"opacity and transparent strokes",
         "<rect x='8' y='8' width='30' height='30' fill='#ff0000' stroke='#0000ff' "
         "stroke-width='6' stroke-opacity='0.5' fill-opacity='0.6'/>"
         "<g opacity='0.5'><circle cx='40' cy='40' r='16' fill='#00a000'/></g>"},
    };
    for (const auto& c : cases) {
        // The module draws the body as it is; only the reference gets the half-pixel shift. Moving
        // both would leave them half a pixel apart, and edges would then differ.
        const std::string text = Document(c.body);
        // The GDI+ context centres pixel i on i (its area is [i - 0.5, i + 0.5]); SVG's pixel
        // i covers [i, i + 1]. The reference is drawn half a pixel down and right to match.
        const std::string shifted =
            Document(std::string("<g transform='translate(0.5 0.5)'>") + c.body + "</g>");
        Pixels reference;
        // Stops the whole test on failure, because an empty reference would compare no pixels at
        // all and look like a perfect match.
        ASSERT_TRUE(bRenderWithRsvg(shifted, &reference)) << c.name;
        const Pixels drawn = Render(text);
        const STDifference d = Compare(drawn, reference);
        EXPECT_LE(d.dDifferentShare, kMaxDifferentShare) << c.name;
        EXPECT_LE(d.dMeanDifference, kMaxMeanDifference) << c.name;
        // Printed for passing cases too, so a slow drift towards the limits can be seen before a
        // test fails.
        std::printf("[ compare  ] %-36s %5.2f%% of pixels off by more than %d, mean %.2f\n", c.name,
                    100 * d.dDifferentShare, kChannelThreshold, d.dMeanDifference);
    }
}

TEST_F(SvgPixelsTest, HostileValuesDrawTheirSafeReading) {
    const std::string solid =
        Document("<line x1='4' y1='32' x2='60' y2='32' stroke='#000000' stroke-width='4'/>");
    // The expected image comes from the same renderer, so rsvg-convert is not needed and the
    // pixels can be compared exactly, without a tolerance.
    const Pixels expected = Render(solid);
    // One negative entry spoils the whole list, as in '5 -1 5', and a list of zeros has no length
    // to repeat. A dash of 1e300 is far longer than the 56 unit line. In each case the stroke must
    // come out solid, and not vanish or loop endlessly.
    for (const char* dashes : {"-1", "0 0", "0", "5 -1 5", "1e300 1e300"}) {
        const Pixels drawn =
            Render(Document(std::string("<line x1='4' y1='32' x2='60' y2='32' stroke='#000000' "
                                        "stroke-width='4' stroke-dasharray='") +
                            dashes + "'/>"));
        EXPECT_EQ(drawn, expected) << "a solid line for " << dashes;
    }
    // Just the white ground, which is what remains when the body draws nothing.
    const Pixels blank = Render(Document(""));
    // A scale of 0 in one direction is enough to flatten a shape. The polygon has a single
    // complete point before the unreadable one, and 1e400 is beyond the largest double, about
    // 1.8e308, so it cannot be used as a width.
    for (const char* body :
         {"<rect width='40' height='40' transform='scale(0)'/>",
          "<g transform='scale(0 1)'><circle cx='9' cy='9' r='5'/></g>",
          "<polygon points='10 10 x' fill='#000000'/>",
          "<circle r='10' fill='none' stroke='#000000' stroke-width='1e400'/>"}) {
        EXPECT_EQ(Render(Document(body)), blank) << body;
    }
}

}  // namespace
