// Filtered documents drawn by the module beside rsvg-convert's rendering of the same text (the
// reference renderer; skipped when it is not installed). One feature per document; the
// differences the module keeps on purpose (box-blur rounding, integer offsets, linear-light
// tables of 8 bits) stay inside each case's tolerance.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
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

constexpr int kSide = 64;

struct STDifference {
    double mean = 0;  // mean absolute difference of premultiplied channels, 0..255
    int max = 0;
};

// Premultiplied R, G, B, A of straight 0xAARRGGBB.
void Premultiplied(uint32_t argb, int out[4]) {
    const int a = static_cast<int>(argb >> 24);
    out[0] = static_cast<int>((argb >> 16) & 0xFF) * a / 255;
    out[1] = static_cast<int>((argb >> 8) & 0xFF) * a / 255;
    out[2] = static_cast<int>(argb & 0xFF) * a / 255;
    out[3] = a;
}

// The shape's bounds are 20..50 on both axes, so the filter region is 17..53. The reference
// widens regions to whole pixels outward by one more; the band around the edge is left out.
bool bOnRegionEdge(int coordinate) {
    return (coordinate >= 15 && coordinate < 18) || (coordinate >= 52 && coordinate < 55);
}

class SvgFilterReferenceTest : public qxtest::SvgDocumentFixture {
protected:
    void SetUp() override {
        if (!qxtest::bHaveRsvgConvert()) GTEST_SKIP() << "rsvg-convert is not installed";
    }

    // The reference's straight RGBA pixels, top row first; empty when it failed.
    std::vector<uint8_t> Reference(const std::string& text) {
        std::vector<uint8_t> pixels;
        if (!qxtest::bRenderWithRsvg(text, PNG_FORMAT_RGBA, nullptr, kSide, kSide, &pixels))
            return {};
        return pixels;
    }

    STDifference Compare(const std::string& body) {
        const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='" +
                                 std::to_string(kSide) + "' height='" + std::to_string(kSide) +
                                 "'>" + body + "</svg>";
        STDifference difference;
        const std::vector<uint8_t> reference = Reference(text);
        EXPECT_FALSE(reference.empty()) << body;
        if (reference.empty()) return difference;
        Load(text);
        Held<CDrawContextGdiPlus> context =
            qxtest::AttachArgbBitmap(new CDrawContextGdiPlus(nullptr), kSide, kSide);
        EXPECT_EQ(picture->RenderAt(context.get(), 1, 1, nullptr), 1);
        double sum = 0;
        int counted = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                if (bOnRegionEdge(x) || bOnRegionEdge(y)) continue;
                ++counted;
                const uint8_t* r = &reference[(y * kSide + x) * 4];
                const uint32_t theirs =
                    (uint32_t{r[3]} << 24) | (uint32_t{r[0]} << 16) | (uint32_t{r[1]} << 8) | r[2];
                int ours[4], others[4];
                Premultiplied(qxtest::nReadArgb(context.get(), x, y), ours);
                Premultiplied(theirs, others);
                for (int c = 0; c < 4; ++c) {
                    const int d = std::abs(ours[c] - others[c]);
                    sum += d;
                    if (d > difference.max) difference.max = d;
                }
            }
        }
        difference.mean = sum / (counted * 4.0);
        return difference;
    }
};

TEST_F(SvgFilterReferenceTest, PrimitivesMatchTheReferenceRenderer) {
    const char* const kShape =
        "<rect x='20' y='20' width='30' height='30' fill='#3080E0' filter='url(#f)'/>";
    const struct Case {
        const char* filter;
        double mean;  // tolerances
        int max;
    } cases[] = {
        {"<feOffset dx='6' dy='-4'/>", 0.1, 1},
        {"<feGaussianBlur stdDeviation='3'/>", 1.2, 25},
        // Below a deviation of 2 the reference blurs with a true Gaussian, the module with boxes.
        {"<feGaussianBlur stdDeviation='1 4'/>", 3.0, 60},
        {"<feGaussianBlur in='SourceAlpha' stdDeviation='2' result='b'/>"
         "<feOffset in='b' dx='3' dy='3' result='o'/>"
         "<feMerge><feMergeNode in='o'/><feMergeNode in='SourceGraphic'/></feMerge>",
         0.4, 16},
        // Premultiplying through 8-bit linear-light tables loses dark channels at low alpha.
        {"<feFlood flood-color='#E04010' flood-opacity='0.6'/>"
         "<feComposite in2='SourceGraphic' operator='in'/>",
         1.5, 16},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feComposite in='SourceGraphic' in2='fl' operator='over'/>",
         0.1, 1},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feComposite in='fl' in2='SourceGraphic' operator='out'/>",
         0.1, 1},
        {"<feFlood flood-color='#E04010' flood-opacity='0.5' result='fl'/>"
         "<feComposite in='fl' in2='SourceGraphic' operator='atop'/>",
         0.2, 3},
        {"<feFlood flood-color='#E04010' flood-opacity='0.5' result='fl'/>"
         "<feComposite in='fl' in2='SourceGraphic' operator='xor'/>",
         0.8, 14},
        {"<feFlood flood-color='#E04010' result='fl'/><feComposite in='SourceGraphic' in2='fl' "
         "operator='arithmetic' k1='0.5' k2='0.5' k3='0.25' k4='0'/>",
         0.1, 1},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feBlend in='SourceGraphic' in2='fl' mode='multiply'/>",
         2.0, 16},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feBlend in='SourceGraphic' in2='fl' mode='screen'/>",
         0.1, 1},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feBlend in='SourceGraphic' in2='fl' mode='darken'/>",
         0.1, 1},
        {"<feFlood flood-color='#E04010' result='fl'/>"
         "<feBlend in='SourceGraphic' in2='fl' mode='lighten'/>",
         0.1, 1},
        {"<feColorMatrix type='saturate' values='0.3'/>", 0.1, 1},
        {"<feColorMatrix type='hueRotate' values='90'/>", 0.1, 1},
        // Luminance from the stored values; the reference weighs linear-light ones.
        {"<feColorMatrix type='luminanceToAlpha'/>", 5.0, 64},
        {"<feColorMatrix type='matrix' values='0 0 1 0 0  0 1 0 0 0  1 0 0 0 0  0 0 0 0.5 0'/>",
         0.1, 1},
        {"<feComponentTransfer><feFuncR type='table' tableValues='1 0.5 0'/>"
         "<feFuncG type='discrete' tableValues='0 0.5 1'/>"
         "<feFuncB type='linear' slope='0.5' intercept='0.25'/>"
         "<feFuncA type='gamma' amplitude='1' exponent='2' offset='0'/></feComponentTransfer>",
         0.1, 2},
        // The map's channels are used as stored, and shifts round as trunc(d + 0.5): -4 lands
        // on -3, so one row at the shifted edge differs.
        {"<feFlood flood-color='#FF0000' result='map'/><feDisplacementMap in='SourceGraphic' "
         "in2='map' scale='8' xChannelSelector='R' yChannelSelector='G'/>",
         2.0, 255},
    };
    for (const Case& c : cases) {
        const std::string body =
            std::string("<defs><filter id='f'>") + c.filter + "</filter></defs>" + kShape;
        const STDifference d = Compare(body);
        EXPECT_LE(d.mean, c.mean) << c.filter << " max " << d.max;
        EXPECT_LE(d.max, c.max) << c.filter << " mean " << d.mean;
    }
}

}  // namespace
