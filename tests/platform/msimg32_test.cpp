// Msimg32 as a stand-in library: AlphaBlend and GradientFill values.
#include "platform/win32/msimg32.h"

#include <algorithm>
#include <random>

#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;

// Draws with AlphaBlend and GradientFill onto small DibCanvas bitmaps and compares the raw pixels
// byte for byte. Blends are checked first against values worked out by hand, then on random pixels
// against ReferenceBlend, a plain version of the same formula. Gradients are checked against ramps
// and corner mixes that follow from the vertex colours. Arguments the calls must refuse are tried
// as well, and the library is also looked up by name to show that its exports are the linked
// functions.
BLENDFUNCTION Blend(BYTE constant, BYTE format) {
    return BLENDFUNCTION{AC_SRC_OVER, 0, constant, format};
}

TEST(Msimg32, LoadsByNameAndCanBeMissing) {
    HMODULE library = LoadLibraryW(u"Msimg32.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "AlphaBlend")),
              reinterpret_cast<void*>(&AlphaBlend));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "GradientFill")),
              reinterpret_cast<void*>(&GradientFill));
    EXPECT_EQ(GetProcAddress(library, "TransparentBlt"), nullptr);
    FreeLibrary(library);
    QxSetLibraryMissing(u"msimg32", TRUE);
    EXPECT_EQ(LoadLibraryW(u"Msimg32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // The mark holds for the whole process, so it is cleared before the library is loaded again.
    QxSetLibraryMissing(u"msimg32", FALSE);
    library = LoadLibraryW(u"MSIMG32");
    EXPECT_NE(library, nullptr);
    FreeLibrary(library);
}

TEST(Msimg32, AlphaBlendMixesByConstantAndPremultipliedPixelAlpha) {
    struct Case {
        const char* name;
        uint32_t source;
        uint32_t dest;
        BLENDFUNCTION blend;
        uint32_t expected;
    };
    // In the first case the kept share is 255 - 128 = 127. Red gives (255 x 128 + 127) / 255 = 128
    // = 0x80, blue (255 x 127 + 127) / 255 = 127 = 0x7F, and alpha (128 x 127 + 127) / 255 = 64 =
    // 0x40. With pixel alpha and constant together, the source alpha 255 is first scaled to 128,
    // and that result decides the kept share.
    const Case cases[] = {
        // Half of red over blue; the alpha bytes mix the same way.
        {"constant", 0x00FF0000, 0x800000FF, Blend(128, 0), 0x4080007F},
        {"constant opaque", 0x12345678, 0x800000FF, Blend(255, 0), 0x12345678},
        {"constant zero", 0x12345678, 0x800000FF, Blend(0, 0), 0x800000FF},
        // Premultiplied half-transparent red over opaque blue.
        {"per pixel", 0x80800000, 0xFF0000FF, Blend(255, AC_SRC_ALPHA), 0xFF80007F},
        {"per pixel and constant", 0xFF00FF00, 0x00FFFFFF, Blend(128, AC_SRC_ALPHA), 0x807FFF7F},
        {"transparent source", 0x00000000, 0x11223344, Blend(255, AC_SRC_ALPHA), 0x11223344},
    };
    for (const Case& k : cases) {
        // One source pixel spread over 2 x 2 takes the stretching path, and all of the destination
        // should get the same value.
        DibCanvas source(1, 1);
        DibCanvas dest(2, 2);
        source.Fill(k.source);
        dest.Fill(k.dest);
        ASSERT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 1, 1, k.blend)) << k.name;
        EXPECT_EQ(dest.Raw(0, 0), k.expected) << k.name;
        EXPECT_EQ(dest.Raw(1, 1), k.expected) << k.name;  // stretched
    }
}

// The blend of one pixel written out plainly: (v x a + 127) / 255 per scaling.
uint32_t ReferenceBlend(uint32_t source, uint32_t dest, uint32_t constant, bool perPixel) {
    // Adding 127 rounds to the nearest value. An exact half cannot occur, because 255 is odd.
    const auto scale = [](uint32_t v, uint32_t a) { return (v * a + 127) / 255; };
    const uint32_t sa = scale(source >> 24, constant);
    // With per-pixel alpha the kept share follows the source alpha after the constant has scaled
    // it; otherwise the constant alone decides and the source's alpha byte is only mixed like a
    // colour.
    const uint32_t keep = 255 - (perPixel ? sa : constant);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = shift == 24 ? sa : scale((source >> shift) & 0xFF, constant);
        // Random pixels need not be premultiplied, so a colour may exceed its alpha. Source red
        // 255 with alpha 0 over red 255 sums to 510, which without the cap would spill into the
        // next byte.
        out |= std::min<uint32_t>(255, s + scale((dest >> shift) & 0xFF, keep)) << shift;
    }
    return out;
}

// 1:1 blends go through pixman, stretched ones through a loop of their own: both must give the
// formula's bytes on random pixels, for every pairing of row orders (both bottom-up blends
// upside down), a source rectangle inside a larger source, odd sizes and every constant alpha.
TEST(Msimg32, AlphaBlendFastPathsMatchTheFormula) {
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(28);
    const struct {
        // The first two shapes are 1:1, the third widens while it loses height, and the fourth
        // shrinks both ways.
        int sw, sh, dw, dh;
    } shapes[] = {{1, 1, 1, 1}, {37, 5, 37, 5}, {9, 7, 23, 3}, {40, 30, 13, 11}};
    for (const auto& shape : shapes) {
        for (const auto& [sourceTopDown, destTopDown] :
             {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
            for (const BYTE constant : {BYTE{255}, BYTE{0}, BYTE{1}, BYTE{128}, BYTE{254}}) {
                for (const BYTE format : {BYTE{AC_SRC_ALPHA}, BYTE{0}}) {
                    SCOPED_TRACE(testing::Message()
                                 << shape.sw << "x" << shape.sh << " to " << shape.dw << "x"
                                 << shape.dh << " topDown " << sourceTopDown << destTopDown
                                 << " constant " << int{constant} << " format " << int{format});
                    // The source rectangle starts at (1, 2) and ends exactly at the source's far
                    // edges. The destination keeps a border on the left, right and top, where
                    // stray writes would show.
                    DibCanvas source(shape.sw + 1, shape.sh + 2, 32, sourceTopDown);
                    DibCanvas dest(shape.dw + 2, shape.dh + 1, 32, destTopDown);
                    for (int y = 0; y < source.Height(); ++y)
                        for (int x = 0; x < source.Width(); ++x)
                            source.SetRaw(x, y, static_cast<uint32_t>(random()));
                    // Holds the destination row by row as it was before the blend, since the blend
                    // overwrites the values the formula needs.
                    std::vector<uint32_t> before;
                    for (int y = 0; y < dest.Height(); ++y)
                        for (int x = 0; x < dest.Width(); ++x) {
                            dest.SetRaw(x, y, static_cast<uint32_t>(random()));
                            before.push_back(dest.Raw(x, y));
                        }
                    ASSERT_TRUE(AlphaBlend(dest.Dc(), 1, 1, shape.dw, shape.dh, source.Dc(), 1, 2,
                                           shape.sw, shape.sh, Blend(constant, format)));
                    for (int y = 0; y < dest.Height(); ++y) {
                        for (int x = 0; x < dest.Width(); ++x) {
                            // Pixels outside the blended rectangle keep this value, so they must
                            // come through unchanged.
                            uint32_t expected = before[static_cast<size_t>(y) * dest.Width() + x];
                            const int i = x - 1, j = y - 1;
                            if (i >= 0 && i < shape.dw && j >= 0 && j < shape.dh) {
                                // Picks the source pixel under the centre of the destination
                                // pixel, in whole numbers. From 9 to 23 columns, i = 11 gives 23 x
                                // 9 / 46 = 4, so sx is 5. At equal sizes the result is i itself.
                                const int sx = 1 + ((2 * i + 1) * shape.sw) / (2 * shape.dw);
                                const int sy = 2 + ((2 * j + 1) * shape.sh) / (2 * shape.dh);
                                expected = ReferenceBlend(source.Raw(sx, sy), expected, constant,
                                                          format == AC_SRC_ALPHA);
                            }
                            ASSERT_EQ(dest.Raw(x, y), expected) << x << ", " << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(Msimg32, AlphaBlendRefusesBadArguments) {
    DibCanvas source(2, 2);
    DibCanvas rgb(2, 2, 24);
    DibCanvas dest(2, 2);
    // A 24-bit source has no alpha byte, so per-pixel alpha is refused, while the constant alone
    // works on the next line.
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, rgb.Dc(), 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)));
    EXPECT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, rgb.Dc(), 0, 0, 2, 2, Blend(255, 0)));
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, -2, 2, source.Dc(), 0, 0, 2, 2, Blend(255, 0)));
    // Starting at x = 1, two columns reach past the edge of the source, which is only two wide.
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 1, 0, 2, 2, Blend(255, 0)));
    EXPECT_FALSE(
        AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 2, 2, BLENDFUNCTION{1, 0, 255, 0}));
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, nullptr, 0, 0, 2, 2, Blend(255, 0)));
}

TEST(Msimg32, GradientFillShadesRectanglesAcrossAndDown) {
    // Colours are 16-bit with the visible byte on top, so 0xFF00 is full strength. The first
    // corner is opaque red, the second blue with alpha 0.
    TRIVERTEX vertices[2] = {{0, 0, 0xFF00, 0, 0, 0xFF00}, {4, 4, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    DibCanvas across(5, 4);
    ASSERT_TRUE(GradientFill(across.Dc(), vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    // Each of the four columns moves a quarter of 0xFF00, which is 0x3FC0. Column 1 has red 0xBF40
    // and blue 0x3FC0, cut to 0xBF and 0x3F. Alpha falls together with red, and the last column
    // stops a step short of pure blue.
    const uint32_t ramp[4] = {0xFFFF0000, 0xBFBF003F, 0x7F7F007F, 0x3F3F00BF};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(across.Raw(x, 0), ramp[x]) << x;
        EXPECT_EQ(across.Raw(x, 3), ramp[x]) << x;
    }
    EXPECT_EQ(across.Raw(4, 0), 0u);  // the right edge is left out

    DibCanvas down(4, 5);
    // Vertices in either order: the upper one starts the ramp.
    GRADIENT_RECT reversed{1, 0};
    ASSERT_TRUE(GradientFill(down.Dc(), vertices, 2, &reversed, 1, GRADIENT_FILL_RECT_V));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(down.Raw(2, y), ramp[y]) << y;

    // Index 2 is one past the last of the two vertices.
    GRADIENT_RECT bad{0, 2};
    EXPECT_FALSE(GradientFill(down.Dc(), vertices, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFill(down.Dc(), vertices, 2, &rect, 1, 7));
}

TEST(Msimg32, GradientFillShadesTrianglesBetweenTheirCorners) {
    TRIVERTEX vertices[3] = {
        {0, 0, 0xFF00, 0, 0, 0}, {8, 0, 0, 0xFF00, 0, 0}, {0, 8, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    DibCanvas c(8, 8);
    c.Fill(0x00FFFFFF);
    ASSERT_TRUE(GradientFill(c.Dc(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    // Sampled at pixel centres.
    EXPECT_EQ(c.Raw(0, 0) & 0x00FFFFFF, 0x00DF0F0Fu);
    // The centre (6.5, 0.5) weighs green 13/16, blue 1/16 and red 2/16. Of 0xFF00 that is 0xCF30,
    // 0x0FF0 and 0x1FE0, whose top bytes are CF, 0F and 1F.
    EXPECT_EQ(c.Raw(6, 0) & 0x00FFFFFF, 0x001FCF0Fu);
    EXPECT_EQ(c.Raw(7, 7), 0x00FFFFFFu);  // outside
    GRADIENT_TRIANGLE bad{0, 1, 3};
    EXPECT_FALSE(GradientFill(c.Dc(), vertices, 3, &bad, 1, GRADIENT_FILL_TRIANGLE));

    // Corners of alpha 0 leave the destination's alpha; others write their own.
    c.Fill(0x80FFFFFF);
    ASSERT_TRUE(GradientFill(c.Dc(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(c.Raw(0, 0), 0x80DF0F0Fu);
    // With the same alpha at all three corners the mix is 0xFF throughout, so the 0x80 in the
    // destination is replaced.
    for (TRIVERTEX& v : vertices)
        v.Alpha = 0xFF00;
    ASSERT_TRUE(GradientFill(c.Dc(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(c.Raw(0, 0), 0xFFDF0F0Fu);
}

}  // namespace
