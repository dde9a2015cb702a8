// Glyph metrics by index, the selected font's file, extents of bytes through the code page,
// and the window DPI call looked up by name.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win32/gdi_glyph_data.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/user.h"
#include "text_test_canvas.h"

namespace {

using qx::testing::CTextCanvas;

// Each FIXED entry is {fract, value}, so {0, 1} reads as 1.0 and {0, 0} as zero: eM11 and eM22 are
// one, eM12 and eM21 are zero.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

TEST(GdiGlyphData, MetricsByIndexAndByCharacter) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Liberation Sans", -32);
    WORD glyph = 0;
    // The call turns the character into the index that GGO_GLYPH_INDEX needs below. Without that
    // flag the same argument is read as a character code, and both routes must fill the same
    // metrics.
    ASSERT_NE(GetGlyphIndicesW(canvas.Dc(), u"H", 1, &glyph, 0), GDI_ERROR);
    GLYPHMETRICS byIndex{};
    GLYPHMETRICS byChar{};
    EXPECT_EQ(GetGlyphOutlineW(canvas.Dc(), glyph, GGO_METRICS | GGO_GLYPH_INDEX, &byIndex, 0,
                               nullptr, &kIdentity),
              0u);
    EXPECT_EQ(GetGlyphOutlineW(canvas.Dc(), u'H', GGO_METRICS, &byChar, 0, nullptr, &kIdentity),
              0u);
    EXPECT_EQ(std::memcmp(&byIndex, &byChar, sizeof(byIndex)), 0);
    ABC abc{};
    ASSERT_TRUE(GetCharABCWidthsW(canvas.Dc(), u'H', u'H', &abc));
    // The advance is the sum of the three ABC widths. abcB is unsigned, so it is cast first to
    // keep the sum signed when a bearing is negative.
    EXPECT_EQ(byIndex.gmCellIncX, short(abc.abcA + int(abc.abcB) + abc.abcC));
    EXPECT_EQ(byIndex.gmBlackBoxX, abc.abcB);
    EXPECT_EQ(byIndex.gmptGlyphOrigin.x, abc.abcA);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.Dc(), &tm);
    // A capital's top sits near the cap height, below the ascent; it stands on the baseline.
    EXPECT_GT(byIndex.gmptGlyphOrigin.y, tm.tmAscent / 2);
    EXPECT_LE(byIndex.gmptGlyphOrigin.y, tm.tmAscent);
    // The origin's y is the box's top above the baseline, so a box height within one pixel of it
    // puts the bottom on the baseline.
    EXPECT_NEAR(int(byIndex.gmBlackBoxY), byIndex.gmptGlyphOrigin.y, 1);

    // A blank has a 1 x 1 black box.
    GLYPHMETRICS blank{};
    GetGlyphOutlineW(canvas.Dc(), u' ', GGO_METRICS, &blank, 0, nullptr, &kIdentity);
    EXPECT_EQ(blank.gmBlackBoxX, 1u);
    EXPECT_EQ(blank.gmBlackBoxY, 1u);
    EXPECT_GT(blank.gmCellIncX, 0);

    // Only metrics under the identity are served.
    MAT2 doubled = kIdentity;
    doubled.eM11.value = 2;
    EXPECT_EQ(GetGlyphOutlineW(canvas.Dc(), u'H', GGO_METRICS, &byChar, 0, nullptr, &doubled),
              GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(canvas.Dc(), u'H', GGO_BITMAP, &byChar, 0, nullptr, &kIdentity),
              GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(nullptr, u'H', GGO_METRICS, &byChar, 0, nullptr, &kIdentity),
              GDI_ERROR);
}

TEST(GdiGlyphData, WholeFontFileOfTheSelectedFace) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Liberation Mono", -16);
    // A null buffer of length zero asks for the size, and table 0 means the whole file. The
    // asserts come before the vector, because GDI_ERROR taken as a length would ask for about 4
    // GB.
    const DWORD size = GetFontData(canvas.Dc(), 0, 0, nullptr, 0);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 1000u);
    std::vector<uint8_t> whole(size);
    EXPECT_EQ(GetFontData(canvas.Dc(), 0, 0, whole.data(), size), size);
    // The length is given because the bytes contain zeros, which would end a C string early.
    EXPECT_EQ(std::memcmp(whole.data(), "\x00\x01\x00\x00", 4), 0);
    std::vector<uint8_t> tail(16);
    // Sixteen bytes are asked for but only eight remain, so the count returned is the number
    // copied.
    EXPECT_EQ(GetFontData(canvas.Dc(), 0, size - 8, tail.data(), 16), 8u);
    EXPECT_EQ(std::memcmp(tail.data(), whole.data() + size - 8, 8), 0);
    EXPECT_EQ(GetFontData(canvas.Dc(), 0, size + 1, tail.data(), 16), GDI_ERROR);
    EXPECT_EQ(GetFontData(canvas.Dc(), 0x66796C67 /* a table tag */, 0, nullptr, 0), GDI_ERROR);
}

TEST(GdiGlyphData, ByteExtentsGoThroughTheCodePage) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Liberation Sans", -20);
    SIZE narrow{};
    SIZE wide{};
    // In Windows-1252, 0xE9 is U+00E9 and 0x80 is U+20AC. Reading the bytes as Latin-1 would make
    // the second one U+0080 instead.
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.Dc(), "\xE9\x80", 2, &narrow));  // é €
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.Dc(), u"\u00E9\u20AC", 2, &wide));
    EXPECT_EQ(narrow.cx, wide.cx);
    EXPECT_EQ(narrow.cy, wide.cy);
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.Dc(), nullptr, 1, &narrow));
}

TEST(User32Library, WindowDpiLookedUpByName) {
    HMODULE user32 = LoadLibraryW(u"user32.dll");
    ASSERT_NE(user32, nullptr);
    auto* proc = GetProcAddress(user32, "GetDpiForWindow");
    ASSERT_NE(proc, nullptr);
    // GetProcAddress returns a generic function pointer; the step through void (*)() is the form
    // GCC's function cast warning accepts.
    auto getDpi = reinterpret_cast<UINT(WINAPI*)(HWND)>(reinterpret_cast<void (*)()>(proc));
    EXPECT_EQ(getDpi(GetDesktopWindow()), 96u);
    EXPECT_EQ(getDpi(nullptr), 0u);
    EXPECT_EQ(GetProcAddress(user32, "NoSuchCall"), nullptr);
    FreeLibrary(user32);

    // The setting outlives this test, so it is undone below. EXPECT, unlike ASSERT, carries on
    // after a failure and lets that line run.
    QxSetLibraryMissing(u"user32.dll", TRUE);
    EXPECT_EQ(LoadLibraryW(u"USER32.DLL"), nullptr);
    QxSetLibraryMissing(u"user32.dll", FALSE);
}

}  // namespace
