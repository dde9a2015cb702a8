// Measuring text in the selected font: extents, character widths, glyph indices and
// character placement. Advances are those the text output uses.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/fonts/text_utf.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_text_context.h"
#include "platform/win32/kernel.h"

using qx::gdi::CTextContext;

namespace {

// Per-unit advances of a text with the character extra added to every character.
std::vector<int> UnitAdvances(const CTextContext& context, std::u16string_view text,
                              const qx::fonts::ShapedText& shaped) {
    // Starts from a copy because the shaped text is const here. A trailing surrogate gets no
    // extra, so a pair counts as one character: with extra 2, advances 10, 12, 0 for a letter and
    // a pair become 12, 14, 0.
    std::vector<int> advances = shaped.unitAdvances;
    int extra = context.nCharacterExtra();
    if (extra != 0) {
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) advances[i] += extra;
    }
    return advances;
}

// A null pointer is accepted only with a count of zero; a negative count fails even when the
// pointer is good.
bool bValidText(LPCWSTR text, int count) {
    return count == 0 || (text != nullptr && count > 0);
}

// The advance of one character by itself (fallback faces included).
int CharAdvance(const CTextContext& context, char32_t c) {
    // Characters above U+FFFF are shaped as a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction, whose upper bits give 0xD83D and lower ten bits 0xDE00.
    char16_t units[2];
    size_t length = 1;
    if (c >= 0x10000) {
        units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        length = 2;
    } else {
        units[0] = char16_t(c);
    }
    return context.Shape(std::u16string_view(units, length), false, false).width;
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    // With a null fit pointer the extent limit of 0 is never consulted, so the whole text is
    // measured.
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    // Checked here as well as in the wide call, because a negative count would become a huge
    // size_t when the buffer is allocated.
    if (size == nullptr || count < 0 || (count > 0 && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The DC's code page is the ANSI one: the stand-in's fonts carry no per-charset code page.
    std::u16string wide(size_t(count), u'\0');
    if (count > 0 && MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), count) != count) {
        return FALSE;
    }
    return GetTextExtentPoint32W(dc, wide.data(), count, size);
}

BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                                  LPINT extents, LPSIZE size) {
    if (size == nullptr || !bValidText(text, count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CTextContext context(dc);
    if (!context.bValid()) return FALSE;
    std::u16string_view view(text, size_t(count));
    // Shaped without kerning, as PlaceGlyphs does when drawing, so measured and drawn widths agree
    // for left-to-right text.
    qx::fonts::ShapedText shaped = context.Shape(view, false, false);
    std::vector<int> advances = UnitAdvances(context, view, shaped);
    int total = 0, fitted = 0;
    // The running total keeps going past maxExtent, so size covers the whole text and extents
    // needs room for count entries. Advances 5, 5, 5 with a limit of 12 give extents 5, 10, 15, a
    // fit of 2 and a width of 15.
    for (size_t i = 0; i < view.size(); ++i) {
        total += advances[i];
        if (extents != nullptr) extents[i] = total;
        if (fit != nullptr && (total <= maxExtent)) fitted = int(i) + 1;
    }
    if (fit != nullptr) *fit = fitted;
    size->cx = total;
    size->cy = context.Font().Metrics().height;
    return TRUE;
}

BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
    // The range includes both ends, so widths needs last - first + 1 entries. Capping last at
    // 0x10FFFF also keeps the loop counter from wrapping round to zero.
    if (widths == nullptr || last < first || last > 0x10FFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CTextContext context(dc);
    if (!context.bValid()) return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = CharAdvance(context, char32_t(c));
    return TRUE;
}

BOOL WINAPI GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths) {
    if (widths == nullptr || last < first || last > 0x10FFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CTextContext context(dc);
    if (!context.bValid()) return FALSE;
    // Only the primary face is consulted, whereas GetCharWidth32W shapes each character and so
    // includes fallback faces.
    qx::fonts::CSizedFont& face = context.Font().Primary();
    for (UINT c = first; c <= last; ++c) {
        qx::fonts::GlyphMetrics metrics = face.Metrics(face.nGlyphIndex(char32_t(c)));
        ABC& abc = widths[c - first];
        // In both branches A + B + C equals the advance. A blank glyph of advance 5 gives 0, 1, 4;
        // one with left 1, width 9 and advance 8 gives 1, 9, -2, the negative C being ink that
        // overhangs the next character.
        if (metrics.width <= 0) {
            // A blank glyph: a one-pixel black box, as GDI reports it.
            abc.abcA = 0;
            abc.abcB = 1;
            abc.abcC = metrics.advance - 1;
        } else {
            abc.abcA = metrics.left;
            abc.abcB = UINT(metrics.width);
            abc.abcC = metrics.advance - metrics.left - metrics.width;
        }
    }
    return TRUE;
}

DWORD WINAPI GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD glyphs, DWORD flags) {
    if (glyphs == nullptr || !bValidText(text, count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    CTextContext context(dc);
    if (!context.bValid()) return GDI_ERROR;
    qx::fonts::CSizedFont& face = context.Font().Primary();
    // One index per UTF-16 unit from the selected face's character map alone.
    for (int i = 0; i < count; ++i) {
        uint32_t glyph = face.nGlyphIndex(char32_t(text[i]));
        // Index 0 means the face has no glyph for the unit. It is returned as 0 unless the caller
        // asked for missing glyphs to be marked.
        if (glyph == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) != 0) glyph = 0xFFFF;
        glyphs[i] = WORD(glyph > 0xFFFF ? 0xFFFF : glyph);
    }
    return DWORD(count);
}

DWORD WINAPI GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int maxExtent,
                                    LPGCP_RESULTSW results, DWORD flags) {
    if (!bValidText(text, count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CTextContext context(dc);
    if (!context.bValid()) return 0;
    std::u16string_view view(text, size_t(count));
    bool rightToLeft = (context.Dc().state.textAlign & TA_RTLREADING) != 0;
    qx::fonts::ShapedText shaped = context.Shape(view, rightToLeft, (flags & GCP_USEKERNING) != 0);
    std::vector<int> advances = UnitAdvances(context, view, shaped);
    int total = 0;
    for (int advance : advances)
        total += advance;
    int height = context.Font().Metrics().height;
    // With no results structure the extent limit plays no part, and the width is that of the whole
    // text. Width goes in the low word and height in the high word, each cut to 16 bits: 300 by 16
    // gives 0x0010012C.
    if (results == nullptr) return DWORD(total & 0xFFFF) | (DWORD(height & 0xFFFF) << 16);

    // Only as many characters as the caller's arrays hold (nGlyphs), and with GCP_MAXEXTENT
    // only those that fit.
    size_t limit = std::min<size_t>(view.size(), results->nGlyphs);
    size_t fitted = limit;
    // Takes characters from the start until the next would pass the limit: advances 5, 5, 5 with a
    // limit of 12 fit two. A negative limit is ignored.
    if ((flags & GCP_MAXEXTENT) != 0 && maxExtent >= 0) {
        int running = 0;
        fitted = 0;
        while (fitted < limit && running + advances[fitted] <= maxExtent)
            running += advances[fitted++];
    }
    int width = 0;
    for (size_t i = 0; i < fitted; ++i) {
        if (results->lpDx != nullptr) results->lpDx[i] = advances[i];
        // Stored before the advance is added, so each caret sits at the start of its character:
        // advances 5, 7 give carets 0, 5.
        if (results->lpCaretPos != nullptr) results->lpCaretPos[i] = width;
        width += advances[i];
    }
    // Visual order: where each character lands on screen.
    std::vector<uint32_t> visualClusters;
    // Glyphs arrive in visual order, and several in a row may share a cluster; each such run is
    // kept once, so clusters 2, 2, 0 become 2, 0.
    for (const qx::fonts::ShapedGlyph& glyph : shaped.glyphs)
        if (visualClusters.empty() || visualClusters.back() != glyph.cluster)
            visualClusters.push_back(glyph.cluster);
    if (results->lpOrder != nullptr) {
        // Identity order is right for purely left-to-right text, and is overwritten below when any
        // part runs right to left.
        for (size_t i = 0; i < fitted; ++i)
            results->lpOrder[i] = UINT(i);
        if (shaped.hasRightToLeft) {
            // A cluster ends where the next higher start begins, which needs a sorted copy beside
            // the visual order. For four units with visual starts 3, 2, 0, unit 3 gets position 0,
            // unit 2 gets 1, and units 0 and 1 get 2 and 3.
            std::vector<size_t> starts(visualClusters.begin(), visualClusters.end());
            std::vector<size_t> sorted = starts;
            std::sort(sorted.begin(), sorted.end());
            UINT position = 0;
            for (size_t start : starts) {
                size_t end = view.size();
                auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
                if (next != sorted.end()) end = *next;
                for (size_t u = start; u < end; ++u)
                    if (u < fitted) results->lpOrder[u] = position + UINT(u - start);
                position += UINT(end - start);
            }
        }
    }
    if (results->lpOutString != nullptr) {
        size_t out = 0;
        std::vector<uint32_t> sorted(visualClusters);
        std::sort(sorted.begin(), sorted.end());
        // Clusters are written in visual order but the units inside each stay in text order, so a
        // surrogate pair is not reversed. Visual starts 2, 0 turn "abc" into "cab".
        for (uint32_t start : visualClusters) {
            auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
            size_t end = next != sorted.end() ? *next : view.size();
            for (size_t u = start; u < end && out < fitted; ++u)
                results->lpOutString[out++] = view[u];
        }
    }
    UINT glyphCount = 0;
    // nGlyphs is the array capacity on entry and the number of entries on return, so it is
    // overwritten only after its last use as a limit. It counts glyphs when lpGlyphs is given,
    // which can differ from the character count, and characters otherwise.
    if (results->lpGlyphs != nullptr) {
        for (const qx::fonts::ShapedGlyph& glyph : shaped.glyphs) {
            if (glyphCount >= results->nGlyphs) break;
            results->lpGlyphs[glyphCount++] = WCHAR(glyph.glyph > 0xFFFF ? 0xFFFF : glyph.glyph);
        }
        results->nGlyphs = glyphCount;
    } else {
        results->nGlyphs = UINT(fitted);
    }
    results->nMaxFit = int(fitted);
    return DWORD(width & 0xFFFF) | (DWORD(height & 0xFFFF) << 16);
}

DWORD WINAPI GetFontLanguageInfo(HDC dc) {
    CTextContext context(dc);
    if (!context.bValid()) return GCP_ERROR;
    DWORD info = 0;
    // Kerning is the one capability reported; a font without it gives 0, which is distinct from
    // GCP_ERROR.
    if (context.Font().Primary().File().Design().hasKerning) info |= GCP_USEKERNING;
    return info;
}

int WINAPI SetTextCharacterExtra(HDC dc, int extra) {
    // Locks and looks up the DC directly instead of building a CTextContext, so the setting works
    // even when no font can be found.
    std::lock_guard<std::recursive_mutex> guard(qx::gdi::GdiLock());
    qx::gdi::DcObject* object = qx::gdi::FindDc(dc);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        // Zero and negative extras are legitimate previous values, so failure needs this separate
        // value.
        return int(0x80000000);
    }
    int previous = qx::gdi::CharacterExtraOf(*object);
    qx::gdi::SetCharacterExtraOf(*object, extra);
    return previous;
}

int WINAPI GetTextCharacterExtra(HDC dc) {
    // Held until return, so the DC is still valid when its state is read.
    std::lock_guard<std::recursive_mutex> guard(qx::gdi::GdiLock());
    const qx::gdi::DcObject* object = qx::gdi::FindDc(dc);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return int(0x80000000);
    }
    return qx::gdi::CharacterExtraOf(*object);
}
