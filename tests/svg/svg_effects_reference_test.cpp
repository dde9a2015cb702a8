// Clip paths and masks against the reference renderer rsvg-convert, when it is installed: each
// small document draws one feature, and the pixels must agree apart from edge smoothing.
#include <png.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draw/gdiplus/gdip_draw_context.h"
#include "support/argb_bitmap_context.h"
#include "support/rsvg_reference.h"
#include "support/svg_document_fixture.h"

namespace {

// Both the width and the height of each canvas, in user units and in pixels. The svg element built
// in the test loop spells out the same 64, so the two must change together: bRenderWithRsvg
// refuses a rendering that is not kSide x kSide.
constexpr int32_t kSide = 64;

// The reference rendering as 0xAARRGGBB, top row first; empty when it fails.
std::vector<uint32_t> ReferencePixels(const std::string& document) {
    // Raw bytes as libpng hands them over, four to a pixel, before they are packed into `out`.
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> out;
    // The null background keeps the alpha channel instead of compositing it away. A failure is not
    // reported here: the empty vector comes back and the caller's size assertion turns it into a
    // test failure.
    if (!qxtest::bRenderWithRsvg(document, PNG_FORMAT_BGRA, nullptr, kSide, kSide, &bytes))
        return out;
    // PNG_FORMAT_BGRA stores blue first and alpha last, so the bytes 00 00 FF 80 become
    // 0x80FF0000.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back(uint32_t{bytes[i + 3]} << 24 | uint32_t{bytes[i + 2]} << 16 |
                      uint32_t{bytes[i + 1]} << 8 | bytes[i]);
    return out;
}

// The largest difference of the premultiplied channels of two straight-alpha pixels.
int nDifference(uint32_t a, uint32_t b) {
    // Alpha sits in the top byte. It is compared by itself and also weights the colour channels
    // below.
    const int alphaA = static_cast<int>(a >> 24), alphaB = static_cast<int>(b >> 24);
    int worst = std::abs(alphaA - alphaB);
    // Shifts 0, 8 and 16 are blue, green and red; the loop stops before 24 because alpha is
    // already in `worst`.
    for (int shift = 0; shift < 24; shift += 8) {
        // Weighting by alpha makes the colour of a transparent pixel irrelevant: 0x00FFFFFF
        // against 0 differs by 0, while 0x80FF0000 against 0 differs by 128 in both alpha and red.
        const int ca = static_cast<int>((a >> shift) & 0xFF) * alphaA / 255;
        const int cb = static_cast<int>((b >> shift) & 0xFF) * alphaB / 255;
        worst = std::max(worst, std::abs(ca - cb));
    }
    return worst;
}

// Adds nothing to the base; it only gives these tests a suite name of their own. Load and
// `picture` come from the base fixture.
class SvgEffectsReferenceTest : public qxtest::SvgDocumentFixture {};

// Each body is wrapped in one svg element and rendered twice, by rsvg-convert and by the picture,
// and the two images are then compared pixel by pixel.
TEST_F(SvgEffectsReferenceTest, ClipsAndMasksMatchTheReferenceRenderer) {
    // Without the tool there is nothing to compare with, so the test is skipped rather than
    // failed.
    if (!qxtest::bHaveRsvgConvert()) GTEST_SKIP() << "rsvg-convert is not installed";
    const struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"clip in user space",
         "<clipPath id='c'><rect x='8' y='8' width='30' height='20'/></clipPath>"
         "<rect width='64' height='64' fill='blue' clip-path='url(#c)'/>"},
        {"clip in bounding-box units",
         "<clipPath id='c' clipPathUnits='objectBoundingBox'><circle cx='0.5' cy='0.5' "
         "r='0.5'/></clipPath>"
         "<rect x='4' y='12' width='40' height='40' fill='green' clip-path='url(#c)'/>"},
        {"clip with transforms",
         "<clipPath id='c' transform='translate(10 4)'><rect width='20' height='40' "
         "transform='rotate(10)'/></clipPath>"
         "<rect width='64' height='64' fill='red' clip-path='url(#c)'/>"},
        {"nested clips",
         "<clipPath id='a'><circle cx='24' cy='32' r='22'/></clipPath>"
         "<clipPath id='b'><circle cx='40' cy='32' r='22'/></clipPath>"
         "<g clip-path='url(#a)'><rect width='64' height='64' fill='purple' "
         "clip-path='url(#b)'/></g>"},
        {"clip-rule evenodd",
         "<clipPath id='c'><path d='M4 4H60V60H4Z M20 20H44V44H20Z' clip-rule='evenodd'/>"
         "</clipPath><rect width='64' height='64' fill='teal' clip-path='url(#c)'/>"},
        {"mask of white, black and grey",
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
         "<rect width='20' height='64' fill='white'/><rect x='20' width='20' height='64' "
         "fill='black'/><rect x='40' width='24' height='64' fill='#808080'/></mask>"
         "<rect width='64' height='64' fill='red' mask='url(#m)'/>"},
        {"mask with opacity",
         "<mask id='m' maskUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
         "<rect width='64' height='64' fill='white'/></mask>"
         "<rect x='8' y='8' width='48' height='40' fill='blue' opacity='0.5' mask='url(#m)'/>"},
        {"mask content in bounding-box units",
         "<mask id='m' maskContentUnits='objectBoundingBox'><rect width='0.5' height='1' "
         "fill='white'/></mask>"
         "<rect x='8' y='8' width='48' height='48' fill='orange' mask='url(#m)'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document =
            std::string("<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>") +
            c.body + "</svg>";
        const std::vector<uint32_t> reference = ReferencePixels(document);
        // An empty vector, the sign of a failed reference rendering, stops the test here, before
        // the loops below index the 4096 pixels.
        ASSERT_EQ(reference.size(), size_t{kSide} * kSide);
        Load(document);
        Held<CDrawContextGdiPlus> context =
            qxtest::AttachArgbBitmap(new CDrawContextGdiPlus(nullptr), kSide, kSide);
        // At scale 1 one user unit is one pixel, which lines both images up without resampling.
        ASSERT_EQ(picture->RenderAt(context.get(), 1, 1, nullptr), 1);
        // Clip edges are not smoothed here and offscreen bitmaps are whole pixels stretched onto
        // their regions: a pixel agrees when it is close to the reference at it or at one of
        // its neighbours.
        int32_t far = 0;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const uint32_t ours = qxtest::nReadArgb(context.get(), x, y);
                // 255 is the largest difference nDifference can return, so the first neighbour
                // inside the image can only lower or equal it.
                int best = 255;
                for (int32_t dy = -1; dy <= 1; ++dy) {
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t rx = x + dx, ry = y + dy;
                        // Neighbours beyond the border are left out: a corner pixel is compared
                        // with 4 reference pixels, an inner one with 9.
                        if (rx < 0 || ry < 0 || rx >= kSide || ry >= kSide) continue;
                        best =
                            std::min(best, nDifference(ours, reference[size_t(ry) * kSide + rx]));
                    }
                }
                // An edge that lies one pixel off still passes. If ours starts at x = 8 and the
                // reference at x = 10, column 8 sees only clear neighbours and is counted.
                if (best > 24) ++far;
            }
        }
        // The leeway lies in the neighbourhood and the threshold of 24; not one pixel may fall
        // outside both.
        EXPECT_EQ(far, 0);
    }
}

}  // namespace
