/*
 * Splits text into Uniscribe items, shapes each one separately and keeps the glyphs, advances and
 * any fallback font needed to measure and draw it. pBuild itemizes, shapes every item and then
 * asks for the visual order; any failure discards the whole layout. Letter spacing changes the
 * stored advances, which GetSize, bCaretX and Draw then use. Items are stored in logical order,
 * while caret and drawing walk them from left to right through the visual-to-logical table.
 */
#include "draw/gdi/uniscribe_item_layout.h"

#include <algorithm>

#include "draw/gdi/gdi_font_source.h"
#include "draw/gdi/text_run_uniscribe.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/logfont.h"

namespace {

constexpr int32_t kMaxItems = 255;
// Differs from 0 and -1, which the fallback code treats as answers without a usable script, so the
// text is examined at most once per item.
constexpr int32_t kScriptNotAsked = -2;

}  // namespace

STShapedItem::~STShapedItem() {
    ScriptFreeCache(&cache);
    if (hFallbackFont) DeleteObject(hFallbackFont);
}

std::unique_ptr<CUniscribeItemLayout> CUniscribeItemLayout::pBuild(HDC dc, const WCHAR* text,
                                                                   int32_t length,
                                                                   CDrawFont* font) {
    if (length < 1 || !text || !dc) return nullptr;
    std::unique_ptr<CUniscribeItemLayout> layout(new CUniscribeItemLayout(dc));
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    // ScriptItemize also writes a closing item whose iCharPos is the text length. That is why the
    // code may read item i + 1 to get a length even for the last item.
    if (ScriptItemize(text, length, kMaxItems, &control, &state, layout->m_items,
                      &layout->m_nItems) != S_OK)
        return nullptr;
    const int32_t count = layout->m_nItems;
    layout->m_pShaped = std::make_unique<STShapedItem[]>(static_cast<size_t>(count));
    std::vector<BYTE> levels(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (!layout->bShapeItem(i, text, font)) return nullptr;
        levels[static_cast<size_t>(i)] = static_cast<BYTE>(layout->m_items[i].a.s.uBidiLevel);
    }
    layout->m_visualToLogical.assign(static_cast<size_t>(count), 0);
    // Turns the bidi levels into left-to-right order: two items both at level 1 give 1, 0, so the
    // second item is placed first.
    if (ScriptLayout(count, levels.data(), layout->m_visualToLogical.data(), nullptr) != S_OK)
        return nullptr;
    return layout;
}

// True when the font lacks the script or when shaping worked but some glyph is the font's
// missing-character one. Other shaping errors return false, since another face is not known to
// help; the caller then fails the item.
bool CUniscribeItemLayout::bNeedsFallback(HRESULT shaped, STShapedItem& record) {
    if (shaped == USP_E_SCRIPT_NOT_IN_FONT) return true;
    if (shaped != S_OK) return false;
    SCRIPT_FONTPROPERTIES properties{};
    properties.cBytes = sizeof(properties);
    if (ScriptGetFontProperties(m_hDC, &record.cache, &properties) != S_OK) return false;
    for (int32_t g = 0; g < record.nGlyphs; ++g) {
        const WORD glyph = record.glyphs[static_cast<size_t>(g)];
        // In some fonts the invalid glyph is the same as the blank one; without the second test
        // ordinary spaces would count as missing.
        if (glyph == properties.wgDefault ||
            (glyph == properties.wgInvalid && glyph != properties.wgBlank))
            return true;
    }
    return false;
}

// Shapes one item with the selected font and, while glyphs are missing, retries with the fallback
// faces of its script. The device context's font is put back before returning; a fallback that
// worked stays in the record for Draw to select again.
bool CUniscribeItemLayout::bShapeItem(int32_t item, const WCHAR* text, CDrawFont* font) {
    STShapedItem& record = m_pShaped[static_cast<size_t>(item)];
    const int32_t start = m_items[item].iCharPos;
    const int32_t n = m_items[item + 1].iCharPos - start;
    const WCHAR* chars = text + start;
    const int32_t capacity = static_cast<int32_t>(n * 1.5) + 16;
    record.glyphs.assign(static_cast<size_t>(capacity), 0);
    record.clusters.assign(static_cast<size_t>(n), 0);
    record.visAttrs.assign(static_cast<size_t>(capacity), SCRIPT_VISATTR{});
    SCRIPT_ANALYSIS* analysis = &m_items[item].a;
    IGdiFontSource* source = font ? pGdiFontSource(font) : nullptr;

    auto shape = [&] {
        return ScriptShape(m_hDC, &record.cache, chars, n, capacity, analysis, record.glyphs.data(),
                           record.clusters.data(), record.visAttrs.data(), &record.nGlyphs);
    };
    // The face index survives re-shapes, so each attempt takes the next face of the table.
    int32_t face = 0;
    int32_t script = kScriptNotAsked;
    HGDIOBJ original = nullptr;  // selected before the first fallback
    bool fallbackSelected = false;
    HRESULT shaped = shape();
    while (bNeedsFallback(shaped, record)) {
        if (script == kScriptNotAsked) script = nGetTextScript(chars, n);
        HFONT next = nullptr;
        if (script != 0 && script != -1 && source) {
            LOGFONTW logFont{};
            source->GetLogFontForDC(&logFont, m_hDC);
            // The increment also runs after a successful creation, before the test on next ends
            // the loop. If face 0 is created, face is already 1, and a later retry goes on from
            // there instead of repeating face 0.
            for (const WCHAR* name; !next && (name = GetFallbackFontName(script, face)); ++face) {
                // The rest of the description stays as the source gave it. Clearing the whole name
                // first removes the old tail, and copying at most LF_FACESIZE - 1 characters
                // leaves room for the terminator.
                std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), u'\0');
                for (int32_t c = 0; c < LF_FACESIZE - 1 && name[c]; ++c)
                    logFont.lfFaceName[c] = name[c];
                next = CreateFontIndirectW(&logFont);
            }
        }
        if (next) {
            const HGDIOBJ previous = SelectObject(m_hDC, next);
            // Only the first replacement yields the caller's font; later ones yield an earlier
            // fallback, which is about to be deleted.
            if (!fallbackSelected) original = previous;
            fallbackSelected = true;
            // The previous fallback is no longer selected once the next one is.
            if (record.hFallbackFont) DeleteObject(record.hFallbackFont);
            record.hFallbackFont = next;
            // A script cache belongs to one font, so it must be emptied whenever the selected font
            // changes, before shaping again.
            ScriptFreeCache(&record.cache);
            shaped = shape();
            continue;
        }
        if (record.hFallbackFont) {
            // No face left: back to the original font, whose glyphs are the ones it draws.
            SelectObject(m_hDC, original);
            fallbackSelected = false;
            DeleteObject(record.hFallbackFont);
            record.hFallbackFont = nullptr;
            ScriptFreeCache(&record.cache);
            shaped = shape();
        }
        // With no face left, the last result stands: S_OK with missing glyphs still gives a
        // drawable item, while an error code makes the item fail below.
        break;
    }
    if (shaped == S_OK) {
        const size_t glyphs = static_cast<size_t>(record.nGlyphs);
        record.advances.assign(glyphs, 0);
        record.offsets.assign(glyphs, GOFFSET{});
        shaped = ScriptPlace(m_hDC, &record.cache, record.glyphs.data(), record.nGlyphs,
                             record.visAttrs.data(), analysis, record.advances.data(),
                             record.offsets.data(), &record.abc);
        // The arrays were sized for the worst case; cutting them to the real glyph count keeps
        // them in step with the advances. Clusters stay at one per character.
        record.glyphs.resize(glyphs);
        record.visAttrs.resize(glyphs);
    }
    if (fallbackSelected) SelectObject(m_hDC, original);
    // Marks the width as not measured yet; nItemWidth fills it on demand.
    record.nWidth = -1;
    return shaped == S_OK;
}

// Must run before any measuring, because GetSize and nItemWidth keep their first result and
// nothing here resets it. Three single-glyph clusters of advance 10 with spacing 2 become 12, 12,
// 12 from left to right, but 12, 12, 10 in a right-to-left item.
void CUniscribeItemLayout::AddLetterSpacing(int32_t spacing) {
    for (int32_t i = 0; i < m_nItems; ++i) {
        STShapedItem& record = m_pShaped[static_cast<size_t>(i)];
        int32_t last = -1;  // a right-to-left item's last cluster start
        if (m_items[i].a.fRTL)
            for (int32_t g = 0; g < record.nGlyphs; ++g)
                if (record.visAttrs[static_cast<size_t>(g)].fClusterStart) last = g;
        for (int32_t g = 0; g < record.nGlyphs; ++g) {
            // Spacing goes once to each cluster, so a base letter and its marks are not pulled
            // apart.
            if (!record.visAttrs[static_cast<size_t>(g)].fClusterStart || g == last) continue;
            record.advances[static_cast<size_t>(g)] += spacing;
            // abcB is unsigned; adding in signed arithmetic lets a negative spacing narrow the
            // item.
            record.abc.abcB = static_cast<UINT>(static_cast<int32_t>(record.abc.abcB) + spacing);
        }
    }
}

void CUniscribeItemLayout::GetSize(int32_t* width, int32_t* height) {
    if (!m_bComputed) {
        m_nWidth = 0;
        m_nHeight = 0;
        for (int32_t i = 0; i < m_nItems; ++i) {
            STShapedItem& record = m_pShaped[static_cast<size_t>(i)];
            LONG itemHeight = 0;
            // Items may use different fonts, so the tallest one sets the height; a failed query
            // just leaves that item out of it.
            if (ScriptCacheGetHeight(m_hDC, &record.cache, &itemHeight) == S_OK)
                m_nHeight = std::max<int32_t>(m_nHeight, itemHeight);
            for (int advance : record.advances)
                m_nWidth += advance;
        }
        m_bComputed = true;
    }
    if (width) *width = m_nWidth;
    if (height) *height = m_nHeight;
}

int32_t CUniscribeItemLayout::nItemWidth(int32_t item) {
    STShapedItem& record = m_pShaped[static_cast<size_t>(item)];
    if (record.nWidth < 0) {
        const SCRIPT_ANALYSIS& analysis = m_items[item].a;
        const int32_t n = m_items[item + 1].iCharPos - m_items[item].iCharPos;
        int x = 0;
        // The far end: a right-to-left item's first character leads at its right edge.
        const bool rightToLeft = analysis.fRTL != 0;
        if (ScriptCPtoX(rightToLeft ? 0 : n, rightToLeft ? FALSE : TRUE, n, record.nGlyphs,
                        record.clusters.data(), record.visAttrs.data(), record.advances.data(),
                        &analysis, &x) != S_OK)
            x = 0;
        // A failed query is stored as 0, so it is not repeated and the following items are not
        // shifted.
        record.nWidth = x;
    }
    return record.nWidth;
}

// Adds up the widths of the items to the left, then the offset inside the item holding the index.
// With order 1, 0 and item 1 being 30 wide, an offset of 10 in item 0 gives 40. An index at or
// past the text's end belongs to no item and returns false.
bool CUniscribeItemLayout::bCaretX(int32_t index, bool trailing, int32_t* x) {
    if (index < 0) return false;
    int32_t before = 0;
    for (int32_t item : m_visualToLogical) {
        const int32_t start = m_items[item].iCharPos;
        const int32_t n = m_items[item + 1].iCharPos - start;
        if (index >= start && index < start + n) {
            STShapedItem& record = m_pShaped[static_cast<size_t>(item)];
            int within = 0;
            if (ScriptCPtoX(index - start, trailing ? TRUE : FALSE, n, record.nGlyphs,
                            record.clusters.data(), record.visAttrs.data(), record.advances.data(),
                            &m_items[item].a, &within) != S_OK)
                return false;
            if (x) *x = before + within;
            return true;
        }
        before += nItemWidth(item);
    }
    return false;
}

// The fallback font is selected only around its own item, so the others are drawn with the font
// the caller selected. The left edge advances by the same widths bCaretX uses, which keeps carets
// and glyphs aligned.
void CUniscribeItemLayout::Draw(HDC dc, int32_t x, int32_t y) {
    int32_t left = 0;
    for (int32_t item : m_visualToLogical) {
        STShapedItem& record = m_pShaped[static_cast<size_t>(item)];
        const HGDIOBJ previous =
            record.hFallbackFont ? SelectObject(dc, record.hFallbackFont) : nullptr;
        // Every shaped glyph from the first, so that clusters of several glyphs (Thai SARA AM,
        // split vowels) are drawn whole; the item starts at its left edge.
        if (record.nGlyphs > 0)
            ScriptTextOut(dc, &record.cache, x + left, y, ETO_OPAQUE, nullptr, &m_items[item].a,
                          nullptr, 0, record.glyphs.data(), record.nGlyphs, record.advances.data(),
                          nullptr, record.offsets.data());
        if (record.hFallbackFont) SelectObject(dc, previous);
        left += nItemWidth(item);
    }
}
