// The GDI text calls on a memory DC: fonts as objects, metrics, extents, glyph indices,
// character placement, enumeration, and text output (alignment, colour, background, raster
// operation, clipping, paths, escapement, golden images).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text_test_canvas.h"

namespace {

using qx::testing::CTextCanvas;
using qx::testing::InkBox;

// Passes the length explicitly, so the view needs no terminator. A failed call is recorded without
// stopping the test, and the size starts zeroed. The result depends on the font and character
// extra currently set on the DC, so callers set those first.
SIZE Extent(HDC dc, std::u16string_view text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size));
    return size;
}

// The buffer has room for the longest face name a LOGFONTW can hold, terminator included, and the
// conversion to a string stops at the first zero.
std::u16string Face(HDC dc) {
    WCHAR face[LF_FACESIZE] = {};
    int copied = GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_GT(copied, 0);
    return face;
}

TEST(GdiTextFonts, SelectedFaceAndSubstitution) {
    CTextCanvas canvas(8, 8);
    // Each pair is the name asked for and the name GetTextFaceW must report. The second row shows
    // that lookup ignores case and reports the family's own spelling, the last that an unknown
    // name falls back to Arial.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Arial", u"Arial"},
        {u"times new roman", u"Times New Roman"},
        {u"Courier New", u"Courier New"},
        {u"Tahoma", u"Tahoma"},
        {u"No Such Face At All", u"Arial"},
    };
    for (auto [asked, used] : cases) {
        canvas.UseFont(asked, -16);
        EXPECT_EQ(Face(canvas.Dc()), used);
    }
    // The stock font of a new DC has a face too; a short buffer gets a cut, terminated name.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(Face(fresh), u"Arial");
    // Filled with 'x' so the terminator has to come from the call. Three slots hold "Ar" plus the
    // zero, and the returned 3 counts that zero.
    WCHAR shortName[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(GetTextFaceW(fresh, 3, shortName), 3);
    EXPECT_EQ(std::u16string(shortName), u"Ar");
    // A null buffer asks for the size needed: five letters of "Arial" plus the terminator make 6.
    EXPECT_EQ(GetTextFaceW(fresh, 0, nullptr), 6);
    DeleteDC(fresh);
    EXPECT_EQ(GetTextFaceW(nullptr, LF_FACESIZE, shortName), 0);
}

TEST(GdiTextFonts, CreateFontKeepsTheLogicalFont) {
    // Escapement and orientation are in tenths of a degree, so 450 is 45 degrees. GetObjectW must
    // hand back the request as given here, not the metrics of whatever face would be matched to
    // it.
    HFONT font = CreateFontW(-13, 0, 450, 450, FW_BOLD, TRUE, TRUE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, u"Segoe UI");
    ASSERT_NE(font, nullptr);
    LOGFONTW logFont{};
    // The return value is the number of bytes written, so equality with the structure size shows
    // that no field was left out.
    EXPECT_EQ(GetObjectW(font, sizeof(logFont), &logFont), int(sizeof(logFont)));
    EXPECT_EQ(logFont.lfHeight, -13);
    EXPECT_EQ(logFont.lfEscapement, 450);
    EXPECT_EQ(logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(logFont.lfItalic, 1);
    EXPECT_EQ(logFont.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Segoe UI");
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(GdiTextMetrics, HeightsAscentAndDescent) {
    CTextCanvas canvas(8, 8);
    // The sign picks what the height means: negative asks for the character height without
    // internal leading, positive for the whole cell.
    for (int height : {-8, -11, -13, -16, -24, 12, 20, 31}) {
        canvas.UseFont(u"Arial", height);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(canvas.Dc(), &tm));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << height;
        // For -16 the cell minus its internal leading must be 16, while for 20 the cell itself
        // must be 20.
        if (height < 0)
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
        else
            EXPECT_EQ(tm.tmHeight, height);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
        // The field packs pitch, technology and family bits together, so the one bit is masked out
        // before comparing.
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_TRUETYPE, TMPF_TRUETYPE);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        // The extent's height is the cell height.
        EXPECT_EQ(Extent(canvas.Dc(), u"Hg").cy, tm.tmHeight);
    }
    EXPECT_FALSE(GetTextMetricsW(canvas.Dc(), nullptr));
}

TEST(GdiTextExtents, WidthsAddUpAndAgree) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    // Extents are plain sums of advances. Even "AV", a pair that kerning narrows in the placement
    // test, must measure as its two letters apart.
    EXPECT_EQ(Extent(dc, u"ab").cx, Extent(dc, u"a").cx + Extent(dc, u"b").cx);
    EXPECT_EQ(Extent(dc, u"AV").cx, Extent(dc, u"A").cx + Extent(dc, u"V").cx);
    EXPECT_EQ(Extent(dc, u"").cx, 0);

    const std::u16string text = u"Hello world";
    int fit = 0;
    std::vector<int> partial(text.size());
    SIZE size{};
    // The limit is exactly the width of "Hello", so a fit of 5 also shows that a character ending
    // right on the limit still counts.
    int limit = Extent(dc, u"Hello").cx;
    ASSERT_TRUE(GetTextExtentExPointW(dc, text.data(), int(text.size()), limit, &fit,
                                      partial.data(), &size));
    EXPECT_EQ(fit, 5);
    // Each entry is the running width up to and including that character, so index 4 is the end of
    // the "o". The last entry equals the full width, which means entries beyond the fit are filled
    // too.
    EXPECT_EQ(partial[4], limit);
    EXPECT_EQ(partial.back(), size.cx);
    EXPECT_EQ(size.cx, Extent(dc, text).cx);

    INT widths[3] = {};
    // The range includes both ends, so 'a' to 'c' fills three entries and index 2 belongs to 'c'.
    ASSERT_TRUE(GetCharWidth32W(dc, u'a', u'c', widths));
    EXPECT_EQ(widths[0], Extent(dc, u"a").cx);
    EXPECT_EQ(widths[2], Extent(dc, u"c").cx);
    ABC abc[2] = {};
    ASSERT_TRUE(GetCharABCWidthsW(dc, u'W', u'X', abc));
    // The advance is the space before the glyph, its width and the space after. The outer two are
    // signed and may be negative, so the unsigned middle is cast to keep the sum signed.
    EXPECT_EQ(abc[0].abcA + int(abc[0].abcB) + abc[0].abcC, Extent(dc, u"W").cx);
    EXPECT_GT(abc[0].abcB, 0u);
    // A range whose first character lies after its last is refused.
    EXPECT_FALSE(GetCharWidth32W(dc, u'c', u'a', widths));

    // The character extra widens every character.
    EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
    // Both sides are measured with the extra of 3 in force. The four single letters carry 12 in
    // total, so the whole string must also include it after its last character.
    EXPECT_EQ(Extent(dc, u"abcd").cx, Extent(dc, u"a").cx + Extent(dc, u"b").cx +
                                          Extent(dc, u"c").cx + Extent(dc, u"d").cx);
    EXPECT_EQ(GetTextCharacterExtra(dc), 3);
    SetTextCharacterExtra(dc, 0);
    // The lambda sets the extra back to 0 before it returns, so the left side is measured without
    // it whichever argument is evaluated first. Four characters at 3 each give the 12.
    EXPECT_EQ(Extent(dc, u"abcd").cx + 12, [&] {
        SetTextCharacterExtra(dc, 3);
        int w = Extent(dc, u"abcd").cx;
        SetTextCharacterExtra(dc, 0);
        return w;
    }());
    SIZE bad{};
    // A null string with a nonzero count and a negative count must both fail.
    EXPECT_FALSE(GetTextExtentPoint32W(dc, nullptr, 3, &bad));
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"abc", -1, &bad));
}

TEST(GdiTextCharacterExtra, IsPartOfTheSavedDcState) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextCharacterExtra(dc), 0);
    // SaveDC returns a nonzero level on success, and RestoreDC needs that level to return to this
    // exact state.
    const int saved = SaveDC(dc);
    ASSERT_NE(saved, 0);
    SetTextCharacterExtra(dc, 5);
    EXPECT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetTextCharacterExtra(dc), 0) << "restored with the rest of the DC state";
    // The DC is deleted with 7 still set. The next DC may be given the same handle value, so a
    // value remembered by handle alone would show up there.
    SetTextCharacterExtra(dc, 7);
    EXPECT_TRUE(DeleteDC(dc));

    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetTextCharacterExtra(fresh), 0) << "a new DC never inherits an old one's value";
    DeleteDC(fresh);
}

TEST(GdiTextGlyphs, IndicesFromTheSelectedFace) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Arial", -16);
    WORD glyphs[4] = {};
    // Arabic is not in the selected face: marked as missing only when asked.
    ASSERT_EQ(GetGlyphIndicesW(canvas.Dc(), u"Ab \u0627", 4, glyphs, 0), 4u);
    EXPECT_NE(glyphs[0], 0);
    EXPECT_NE(glyphs[1], 0);
    EXPECT_NE(glyphs[0], glyphs[1]);
    // The space draws nothing but still has a glyph of its own, so it must not look like a missing
    // character.
    EXPECT_NE(glyphs[2], 0);
    EXPECT_EQ(glyphs[3], 0);
    ASSERT_EQ(GetGlyphIndicesW(canvas.Dc(), u"Ab \u0627", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS),
              4u);
    // The second call reuses the same buffer: the entry that was 0 without the flag is now 0xFFFF.
    EXPECT_EQ(glyphs[3], 0xFFFF);
    EXPECT_EQ(GetGlyphIndicesW(canvas.Dc(), u"A", 1, nullptr, 0), GDI_ERROR);
}

TEST(GdiTextPlacement, AdvancesOrderAndGlyphs) {
    CTextCanvas canvas(8, 8);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    EXPECT_EQ(GetFontLanguageInfo(dc) & GCP_USEKERNING, DWORD(GCP_USEKERNING));

    // In memory order the Hebrew letters are at indexes 3 and 4, after two Latin letters and a
    // space.
    const std::u16string text = u"ab \u05D0\u05D1";
    std::vector<int> dx(text.size() + 1, 0);
    // Prefilled with 99, which is no valid position in five characters, so an entry the call
    // failed to write cannot pass for a real one.
    std::vector<UINT> order(text.size() + 1, 99);
    std::vector<WCHAR> glyphs(text.size() + 1, 0);
    GCP_RESULTSW results{};
    results.lStructSize = sizeof(results);
    results.lpDx = dx.data();
    results.lpOrder = order.data();
    results.lpGlyphs = glyphs.data();
    // On input this is the capacity of the arrays, on output the number of glyphs produced. It
    // must be set before the call and is checked again after it.
    results.nGlyphs = UINT(text.size());
    DWORD extent =
        GetCharacterPlacementW(dc, text.data(), int(text.size()), 0, &results, GCP_REORDER);
    ASSERT_NE(extent, 0u);
    // The low word of the result is the width and the high word the height, hence the mask.
    EXPECT_EQ(int(extent & 0xFFFF), Extent(dc, text).cx);
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
        sum += dx[i];
    EXPECT_EQ(sum, int(extent & 0xFFFF));
    EXPECT_EQ(dx[0], Extent(dc, u"a").cx);
    // The two Hebrew letters swap places on screen.
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(order[1], 1u);
    // The character at index 3 goes to screen position 4 and the one at index 4 to position 3,
    // while the Latin letters stay where they were.
    EXPECT_EQ(order[3], 4u);
    EXPECT_EQ(order[4], 3u);
    EXPECT_EQ(results.nGlyphs, UINT(text.size()));
    EXPECT_EQ(results.nMaxFit, int(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_NE(glyphs[i], 0) << i;

    // With kerning "AV" is narrower than without.
    int kerned[2] = {}, plain[2] = {};
    GCP_RESULTSW k{};
    k.lStructSize = sizeof(k);
    k.lpDx = kerned;
    k.nGlyphs = 2;
    // Copied after the shared fields are set, then pointed at its own array. Otherwise both calls
    // would write the same advances and the comparison would mean nothing.
    GCP_RESULTSW p = k;
    p.lpDx = plain;
    GetCharacterPlacementW(dc, u"AV", 2, 0, &k, GCP_USEKERNING);
    GetCharacterPlacementW(dc, u"AV", 2, 0, &p, 0);
    EXPECT_LT(kerned[0] + kerned[1], plain[0] + plain[1]);
}

// The parameter carries the address of the caller's vector. The LOGFONTW is the first member of an
// ENUMLOGFONTEXW, so the cast reaches the style name behind it. Returning 1 keeps the enumeration
// going.
int CALLBACK CollectFaces(const LOGFONTW* logFont, const TEXTMETRICW* metrics, DWORD type,
                          LPARAM param) {
    auto* faces = reinterpret_cast<std::vector<std::u16string>*>(param);
    const auto* entry = reinterpret_cast<const ENUMLOGFONTEXW*>(logFont);
    faces->push_back(std::u16string(logFont->lfFaceName) + u"|" + entry->elfStyle);
    EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
    EXPECT_GT(metrics->tmHeight, 0);
    return 1;
}

// Returning 0 ends the enumeration at once, and that 0 becomes the result of EnumFontFamiliesExW.
int CALLBACK StopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) {
    ++*reinterpret_cast<int*>(param);
    return 0;
}

TEST(GdiTextFonts, EnumeratesFamiliesAndStyles) {
    CTextCanvas canvas(8, 8);
    LOGFONTW query{};
    // With this character set and an empty face name the query covers all families. The result of
    // 1 is what the last callback returned.
    query.lfCharSet = DEFAULT_CHARSET;
    std::vector<std::u16string> all;
    EXPECT_EQ(EnumFontFamiliesExW(canvas.Dc(), &query, CollectFaces, LPARAM(&all), 0), 1);
    EXPECT_NE(std::find(all.begin(), all.end(), u"Arial|Regular"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), u"DejaVu Sans|Regular"), all.end());

    std::u16string arial = u"Arial";
    // The copy brings no terminator. The name still ends properly because the query was zeroed and
    // nothing longer was written before.
    std::copy(arial.begin(), arial.end(), query.lfFaceName);
    std::vector<std::u16string> styles;
    EnumFontFamiliesExW(canvas.Dc(), &query, CollectFaces, LPARAM(&styles), 0);
    // Comparing whole vectors fixes the order of the styles and rules out duplicates as well as
    // gaps.
    EXPECT_EQ(styles, (std::vector<std::u16string>{u"Arial|Regular", u"Arial|Bold", u"Arial|Italic",
                                                   u"Arial|Bold Italic"}));
    int calls = 0;
    EXPECT_EQ(EnumFontFamiliesExW(canvas.Dc(), &query, StopAtFirst, LPARAM(&calls), 0), 0);
    EXPECT_EQ(calls, 1);

    LOGFONTW missing{};
    std::u16string none = u"No Such Face At All";
    std::copy(none.begin(), none.end(), missing.lfFaceName);
    std::vector<std::u16string> nothing;
    // Enumeration does not substitute: selecting this name yields Arial, but enumerating it never
    // calls the callback.
    EnumFontFamiliesExW(canvas.Dc(), &missing, CollectFaces, LPARAM(&nothing), 0);
    EXPECT_TRUE(nothing.empty());
}

TEST(GdiTextOutput, DrawsInTheTextColourWithoutAntialiasing) {
    CTextCanvas canvas(120, 40);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(200, 0, 0));
    ASSERT_TRUE(TextOutW(dc, 10, 5, u"Hello", 5));
    // Collects the distinct colours of the whole canvas. Exactly two, background and text, means
    // that no edge pixel was blended.
    std::set<COLORREF> colours;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            colours.insert(canvas.Pixel(x, y));
    EXPECT_EQ(colours, (std::set<COLORREF>{RGB(255, 255, 255), RGB(200, 0, 0)}));
    // GDI leaves the alpha byte of 32-bit pixels at 0.
    EXPECT_EQ(canvas.Raw(canvas.Ink().left, canvas.Ink().top + 1) >> 24, 0u);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    InkBox ink = canvas.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + Extent(dc, u"Hello").cx + 1);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + tm.tmAscent + 1);  // no descenders in "Hello"

    // Antialiased quality gives intermediate values.
    canvas.Clear(RGB(255, 255, 255));
    canvas.UseFont(u"Arial", -20, FW_NORMAL, ANTIALIASED_QUALITY);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 10, 5, u"Hello", 5);
    bool grey = false;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            COLORREF c = canvas.Pixel(x, y);
            // One pixel that is neither black nor white is enough to show blending.
            grey = grey || (c != RGB(0, 0, 0) && c != RGB(255, 255, 255));
        }
    EXPECT_TRUE(grey);
}

TEST(GdiTextOutput, AlignmentMovesTheReferencePoint) {
    CTextCanvas canvas(200, 80);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Clears and redraws the same string at the same point, so only the alignment can move the
    // ink. The last alignment stays set on the DC, which is why the test resets it at the end.
    auto inkFor = [&](UINT align) {
        canvas.Clear(RGB(255, 255, 255));
        SetTextAlign(dc, align);
        TextOutW(dc, 100, 40, u"HHH", 3);
        return canvas.Ink();
    };
    int width = Extent(dc, u"HHH").cx;
    InkBox left = inkFor(TA_LEFT | TA_TOP);
    InkBox right = inkFor(TA_RIGHT | TA_TOP);
    InkBox centre = inkFor(TA_CENTER | TA_TOP);
    InkBox baseline = inkFor(TA_LEFT | TA_BASELINE);
    InkBox bottom = inkFor(TA_LEFT | TA_BOTTOM);
    EXPECT_EQ(right.left, left.left - width);
    // Right alignment shifts the ink by the full width, centring by half of it, rounded down: a
    // width of 43 would give 21.
    EXPECT_EQ(centre.left, left.left - width / 2);
    EXPECT_EQ(baseline.bottom, 40);  // "H" sits on the baseline
    EXPECT_EQ(baseline.top, left.top - tm.tmAscent);
    // With top alignment as the base, baseline alignment lifts the text by the ascent and bottom
    // alignment by the whole cell height.
    EXPECT_EQ(bottom.top, left.top - tm.tmHeight);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

TEST(GdiTextOutput, BackgroundOpaqueRectangleAndClipping) {
    CTextCanvas canvas(100, 40);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    SetBkColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, OPAQUE);
    TextOutW(dc, 10, 5, u"ab", 2);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // OPAQUE mode fills the text's cells.
    InkBox cells = canvas.Ink();
    EXPECT_EQ(cells.left, 10);
    EXPECT_EQ(cells.top, 5);
    // The fill reaches the cell edges, so the box matches the extent and cell height rather than
    // the shapes of the letters.
    EXPECT_EQ(cells.Width(), Extent(dc, u"ab").cx);
    EXPECT_EQ(cells.Height(), tm.tmHeight);

    canvas.Clear(RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT rect{50, 0, 90, 30};
    // ETO_OPAQUE fills the rectangle with the background colour even in TRANSPARENT mode and with
    // no text at all.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    EXPECT_EQ(canvas.Pixel(50, 0), RGB(0, 0, 255));
    // The right and bottom edges are exclusive: x = 89 is filled, x = 90 is not.
    EXPECT_EQ(canvas.Pixel(89, 29), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(90, 29), RGB(255, 255, 255));

    canvas.Clear(RGB(255, 255, 255));
    RECT clip{0, 0, 15, 40};
    // Starting at x = 5, four letters this wide would run well past 15 without the clip. The check
    // for some ink keeps the test from passing when nothing is drawn.
    ExtTextOutW(dc, 5, 5, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr);
    InkBox clipped = canvas.Ink();
    EXPECT_FALSE(clipped.Empty());
    EXPECT_LE(clipped.right, 15);
}

TEST(GdiTextOutput, XorTwiceRestoresAndAdvancesPlaceCharacters) {
    CTextCanvas canvas(160, 40);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    // XOR with white flips all the colour bits: white turns black on the first pass and white
    // again on the second. Black text would change nothing.
    SetTextColor(dc, RGB(255, 255, 255));
    SetROP2(dc, R2_XORPEN);
    std::vector<uint32_t> before = canvas.Pixels();
    TextOutW(dc, 5, 5, u"XOR", 3);
    // Without this check, a call that draws nothing would also count as restoring the pixels.
    EXPECT_NE(canvas.Pixels(), before);
    TextOutW(dc, 5, 5, u"XOR", 3);
    EXPECT_EQ(canvas.Pixels(), before);
    SetROP2(dc, R2_COPYPEN);
    SetTextColor(dc, RGB(0, 0, 0));

    // A fixed advance of 30 per character puts the second "l" 30 pixels after the first.
    INT advances[2] = {30, 30};
    // The second "l" starts at 5 + 30 = 35, and the last advance moves no glyph. Comparing right
    // edges of the same letter cancels its side spacing.
    ExtTextOutW(dc, 5, 5, 0, nullptr, u"ll", 2, advances);
    InkBox spaced = canvas.Ink();
    canvas.Clear(RGB(255, 255, 255));
    TextOutW(dc, 5, 5, u"l", 1);
    InkBox one = canvas.Ink();
    EXPECT_EQ(spaced.right - one.right, 30);

    // Glyph indices draw what the characters draw.
    canvas.Clear(RGB(255, 255, 255));
    TextOutW(dc, 5, 5, u"Glyph", 5);
    std::vector<uint32_t> byText = canvas.Pixels();
    WORD glyphs[5];
    GetGlyphIndicesW(dc, u"Glyph", 5, glyphs, 0);
    canvas.Clear(RGB(255, 255, 255));
    // The flag makes the call read the string as 16-bit glyph indices. WORD and WCHAR have the
    // same size, so the array can be passed through the cast.
    ExtTextOutW(dc, 5, 5, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs), 5, nullptr);
    EXPECT_EQ(canvas.Pixels(), byText);
}

TEST(GdiTextOutput, EscapementTurnsTheText) {
    CTextCanvas canvas(80, 160);
    // 900 tenths of a degree is a quarter turn anticlockwise, so the text runs upwards from its
    // starting point.
    canvas.UseFont(u"Arial", -20, FW_NORMAL, NONANTIALIASED_QUALITY, 900);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    TextOutW(dc, 40, 150, u"Upwards", 7);
    InkBox ink = canvas.Ink();
    ASSERT_FALSE(ink.Empty());
    // Seven letters along the y axis make the box much taller than wide, whereas unturned text
    // would be wider than tall.
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    EXPECT_LE(ink.bottom, 151);
    // The baseline points up: ascenders stand to its left, descenders ("p") to its right.
    EXPECT_GE(ink.left, 40 - tm.tmAscent - 1);
    EXPECT_LE(ink.right, 40 + tm.tmDescent + 1);
    EXPECT_GT(ink.right, 41);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

TEST(GdiTextOutput, WorldTransformScalesTheText) {
    CTextCanvas canvas(200, 80);
    canvas.UseFont(u"Arial", -16);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 5, 5, u"Wide", 4);
    InkBox plain = canvas.Ink();
    canvas.Clear(RGB(255, 255, 255));
    // SetWorldTransform works only in advanced mode, so the mode has to change first.
    ASSERT_TRUE(SetGraphicsMode(dc, GM_ADVANCED));
    // Doubles both axes with no offset, which also moves the origin of the text from (5, 5) to
    // (10, 10).
    XFORM doubled{2, 0, 0, 2, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc, &doubled));
    TextOutW(dc, 5, 5, u"Wide", 4);
    InkBox scaled = canvas.Ink();
    // The identity goes back first, because the DC cannot leave advanced mode while another
    // transform is set.
    XFORM identity{1, 0, 0, 1, 0, 0};
    SetWorldTransform(dc, &identity);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    // The tolerance allows for rounding when glyphs are drawn at the larger size instead of being
    // stretched pixel by pixel.
    EXPECT_NEAR(scaled.Width(), 2 * plain.Width(), 3);
    EXPECT_NEAR(scaled.Height(), 2 * plain.Height(), 3);
    EXPECT_NEAR(scaled.left, 2 * plain.left, 2);
}

TEST(GdiTextOutput, CompatibleModeKeepsTextUprightUnderAFlippedMapping) {
    CTextCanvas canvas(120, 60);
    canvas.UseFont(u"Arial", -20);
    HDC dc = canvas.Dc();
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 10, u"Up", 2);
    std::vector<uint32_t> upright = canvas.Pixels();
    canvas.Clear(RGB(255, 255, 255));
    // y grows upwards: logical (10, -10) is device (10, 10).
    SetMapMode(dc, MM_ANISOTROPIC);
    // Extents can be set only in a scalable mapping mode, so this follows SetMapMode. A window
    // height of -1 against a viewport height of 1 negates y, and -10 becomes 10.
    SetWindowExtEx(dc, 1, -1, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    TextOutW(dc, 10, -10, u"Up", 2);
    SetMapMode(dc, MM_TEXT);
    // Equal pixels mean that the flip moved only the reference point; mirrored letters would
    // differ.
    EXPECT_EQ(canvas.Pixels(), upright);
}

TEST(GdiTextOutput, TextIntoAPath) {
    CTextCanvas canvas(120, 40);
    canvas.UseFont(u"Arial", -24);
    HDC dc = canvas.Dc();
    SetBkMode(dc, OPAQUE);
    ASSERT_TRUE(BeginPath(dc));
    TextOutW(dc, 10, 5, u"OK", 2);
    ASSERT_TRUE(EndPath(dc));
    // Nothing is drawn while recording.
    EXPECT_TRUE(canvas.Ink().Empty());
    // Uses up the recorded path and returns a region the test must delete. Letter outlines cannot
    // form a single rectangle, hence COMPLEXREGION.
    HRGN region = PathToRegion(dc);
    ASSERT_NE(region, nullptr);
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    DeleteObject(region);
    canvas.Clear(RGB(255, 255, 255));
    TextOutW(dc, 10, 5, u"OK", 2);
    SetBkMode(dc, TRANSPARENT);
    // The reference is drawn in TRANSPARENT mode on a cleared canvas, so its box covers the
    // letters alone and not their filled cells.
    canvas.Clear(RGB(255, 255, 255));
    TextOutW(dc, 10, 5, u"OK", 2);
    InkBox drawn = canvas.Ink();
    EXPECT_NEAR(box.left, drawn.left, 1);
    EXPECT_NEAR(box.right, drawn.right, 1);
    EXPECT_NEAR(box.top, drawn.top, 1);
    EXPECT_NEAR(box.bottom, drawn.bottom, 1);
}

TEST(GdiTextOutput, RenderedStringsMatchGoldenImages) {
    struct Case {
        const char* name;
        const char16_t* face;
        int height;
        BYTE quality;
        std::u16string text;
        UINT options;
    };
    // The text is stored with its length and drawn by that length. Only the Hebrew row asks for
    // right-to-left reading, which places its Latin tail to the left of the Hebrew word.
    const Case cases[] = {
        {"text_arial_mono", u"Arial", -16, NONANTIALIASED_QUALITY, u"The quick brown fox", 0},
        {"text_times_smooth", u"Times New Roman", -20, ANTIALIASED_QUALITY, u"Golden image", 0},
        {"text_courier_bold", u"Courier New", -14, NONANTIALIASED_QUALITY, u"mono = 42;", 0},
        {"text_hebrew_rtl", u"Arial", -18, NONANTIALIASED_QUALITY, u"\u05E9\u05DC\u05D5\u05DD abc",
         ETO_RTLREADING},
        {"text_arabic", u"Arial", -18, ANTIALIASED_QUALITY, u"\u0645\u0631\u062D\u0628\u0627", 0},
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps font, mode and pixels from carrying over into the next
        // image.
        CTextCanvas canvas(200, 32);
        // Bold is derived from quality and height together. Only the Courier row matches now, but
        // a new row with height -14 and no antialiasing would turn bold as well.
        canvas.UseFont(c.face, c.height,
                       c.quality == NONANTIALIASED_QUALITY && c.height == -14 ? FW_BOLD : FW_NORMAL,
                       c.quality);
        SetBkMode(canvas.Dc(), TRANSPARENT);
        ExtTextOutW(canvas.Dc(), 4, 4, c.options, nullptr, c.text.data(), UINT(c.text.size()),
                    nullptr);
        canvas.ExpectMatchesGolden(c.name);
    }
}

}  // namespace
