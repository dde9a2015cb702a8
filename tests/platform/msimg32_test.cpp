// Msimg32 as a stand-in library: AlphaBlend and GradientFill values.
#include "platform/win32/msimg32.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using qx::test::DibCanvas;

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
        DibCanvas source(1, 1);
        DibCanvas dest(2, 2);
        source.Fill(k.source);
        dest.Fill(k.dest);
        ASSERT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 1, 1, k.blend)) << k.name;
        EXPECT_EQ(dest.Raw(0, 0), k.expected) << k.name;
        EXPECT_EQ(dest.Raw(1, 1), k.expected) << k.name;  // stretched
    }
}

TEST(Msimg32, AlphaBlendRefusesBadArguments) {
    DibCanvas source(2, 2);
    DibCanvas rgb(2, 2, 24);
    DibCanvas dest(2, 2);
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, rgb.Dc(), 0, 0, 2, 2, Blend(255, AC_SRC_ALPHA)));
    EXPECT_TRUE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, rgb.Dc(), 0, 0, 2, 2, Blend(255, 0)));
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, -2, 2, source.Dc(), 0, 0, 2, 2, Blend(255, 0)));
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 1, 0, 2, 2, Blend(255, 0)));
    EXPECT_FALSE(
        AlphaBlend(dest.Dc(), 0, 0, 2, 2, source.Dc(), 0, 0, 2, 2, BLENDFUNCTION{1, 0, 255, 0}));
    EXPECT_FALSE(AlphaBlend(dest.Dc(), 0, 0, 2, 2, nullptr, 0, 0, 2, 2, Blend(255, 0)));
}

TEST(Msimg32, GradientFillShadesRectanglesAcrossAndDown) {
    TRIVERTEX vertices[2] = {{0, 0, 0xFF00, 0, 0, 0xFF00}, {4, 4, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT rect{0, 1};
    DibCanvas across(5, 4);
    ASSERT_TRUE(GradientFill(across.Dc(), vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H));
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
    EXPECT_EQ(c.Raw(6, 0) & 0x00FFFFFF, 0x001FCF0Fu);
    EXPECT_EQ(c.Raw(7, 7), 0x00FFFFFFu);  // outside
    GRADIENT_TRIANGLE bad{0, 1, 3};
    EXPECT_FALSE(GradientFill(c.Dc(), vertices, 3, &bad, 1, GRADIENT_FILL_TRIANGLE));

    // Corners of alpha 0 leave the destination's alpha; others write their own.
    c.Fill(0x80FFFFFF);
    ASSERT_TRUE(GradientFill(c.Dc(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(c.Raw(0, 0), 0x80DF0F0Fu);
    for (TRIVERTEX& v : vertices) v.Alpha = 0xFF00;
    ASSERT_TRUE(GradientFill(c.Dc(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE));
    EXPECT_EQ(c.Raw(0, 0), 0xFFDF0F0Fu);
}

}  // namespace
