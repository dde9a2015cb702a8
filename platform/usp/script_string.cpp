/*
 * Shapes a line of text once and answers later questions from the stored numbers. The analysis
 * copies the text and turns the glyphs into a leading and a trailing x for each UTF-16 unit, which
 * the caret and hit-test calls then read without shaping again. Drawing hands the text and its
 * stored advances back to GDI on the DC remembered from the analysis, so that DC must still exist
 * and have the same font selected. The caller owns the handle until it is freed.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/usp/usp10.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_text_context.h"

namespace {

struct StringAnalysis {
    // Borrowed from the caller and not released with the analysis.
    HDC dc = nullptr;
    std::u16string text;
    std::vector<int> advances;  // per unit, as GDI's text output takes them
    std::vector<int> leading;   // per unit: x of the leading and trailing edges
    std::vector<int> trailing;
    SIZE size{0, 0};
};

StringAnalysis* pAnalysisOf(SCRIPT_STRING_ANALYSIS analysis) {
    return static_cast<StringAnalysis*>(analysis);
}

// Edges of every unit from the glyphs in visual order: a cluster spans its glyphs, and every
// unit of a cluster shares its edges.
void MeasureCarets(const qx::fonts::ShapedText& shaped, StringAnalysis& out) {
    const size_t n = out.text.size();
    struct Box {
        double left = 0, right = 0;
        bool seen = false, rightToLeft = false;
    };
    std::vector<Box> boxes(n);
    // Holds each cluster once, in visual order until sorted, because seen lets only its first
    // glyph add it.
    std::vector<uint32_t> starts;
    double pen = 0;
    for (const qx::fonts::ShapedGlyph& glyph : shaped.glyphs) {
        if (glyph.cluster >= n) continue;
        Box& box = boxes[glyph.cluster];
        if (!box.seen) {
            box = Box{pen, pen, true, glyph.rightToLeft};
            starts.push_back(glyph.cluster);
        }
        // The box grows over all glyphs of its cluster. Two glyphs of 6 and 4 starting at pen 10
        // give the edges 10 and 20.
        box.left = std::min(box.left, pen);
        box.right = std::max(box.right, pen + glyph.advance);
        pen += glyph.advance;
    }
    // Bidirectional text delivers clusters out of logical order, and the binary search below needs
    // them ascending.
    std::sort(starts.begin(), starts.end());
    out.leading.assign(n, 0);
    out.trailing.assign(n, 0);
    for (size_t u = 0; u < n; ++u) {
        // Finds the first cluster starting after u, so the one before it holds u. With starts 0,
        // 2, 3, unit 1 stops at 2 and takes the box of 0.
        auto at = std::upper_bound(starts.begin(), starts.end(), static_cast<uint32_t>(u));
        // Units ahead of the first cluster keep both edges at 0; that empty range can't be hit in
        // ScriptStringXtoCP.
        if (at == starts.begin()) continue;
        const Box& box = boxes[*(at - 1)];
        const int left = static_cast<int>(box.left);
        const int right = static_cast<int>(box.right);
        out.leading[u] = box.rightToLeft ? right : left;
        out.trailing[u] = box.rightToLeft ? left : right;
    }
}

}  // namespace

HRESULT WINAPI ScriptStringAnalyse(HDC dc, const void* text, int length, int, int, DWORD, int,
                                   const void*, const void*, const int*, const void*, const BYTE*,
                                   SCRIPT_STRING_ANALYSIS* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (text == nullptr || length <= 0 || dc == nullptr) return E_INVALIDARG;
    // Owned here until the end, so the return for an invalid DC frees it and leaves *out null.
    auto analysis = std::make_unique<StringAnalysis>();
    analysis->dc = dc;
    // Length counts UTF-16 units. The copy lets the caller drop its buffer after the call.
    analysis->text.assign(static_cast<const char16_t*>(text), static_cast<size_t>(length));
    {
        qx::gdi::CTextContext context(dc);
        if (!context.bValid()) return E_INVALIDARG;
        // Uniscribe kerns and forms ligatures as the font's tables ask.
        const qx::fonts::ShapedText shaped = context.Shape(analysis->text, false, true);
        analysis->advances = shaped.unitAdvances;
        analysis->size = SIZE{shaped.width, context.Font().Metrics().height};
        MeasureCarets(shaped, *analysis);
    }
    *out = analysis.release();
    return S_OK;
}

const SIZE* WINAPI ScriptString_pSize(SCRIPT_STRING_ANALYSIS analysis) {
    return analysis != nullptr ? &pAnalysisOf(analysis)->size : nullptr;
}

HRESULT WINAPI ScriptStringCPtoX(SCRIPT_STRING_ANALYSIS analysis, int cp, BOOL trailing, int* x) {
    if (analysis == nullptr || x == nullptr) return E_INVALIDARG;
    const StringAnalysis& a = *pAnalysisOf(analysis);
    // The end of the line is not a valid cp here; its caret is the trailing edge of the last unit
    // in left-to-right text.
    if (cp < 0 || cp >= static_cast<int>(a.text.size())) return E_INVALIDARG;
    *x = trailing ? a.trailing[static_cast<size_t>(cp)] : a.leading[static_cast<size_t>(cp)];
    return S_OK;
}

HRESULT WINAPI ScriptStringXtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp, int* trailing) {
    if (analysis == nullptr || cp == nullptr || trailing == nullptr) return E_INVALIDARG;
    const StringAnalysis& a = *pAnalysisOf(analysis);
    const int n = static_cast<int>(a.text.size());
    *trailing = 0;
    // Adding cp and trailing gives a caret position: -1 and 1 make 0 before the line, n and 0 make
    // n after it.
    if (x < 0) {
        *cp = -1;
        *trailing = 1;
        return S_OK;
    }
    for (int u = 0; u < n; ++u) {
        const int lead = a.leading[static_cast<size_t>(u)];
        const int trail = a.trailing[static_cast<size_t>(u)];
        const int left = std::min(lead, trail), right = std::max(lead, trail);
        // The right edge is excluded, so an x on a shared border belongs to the unit on its right.
        // Units of one cluster have equal edges, and the first of them answers.
        if (x >= left && x < right) {
            *cp = u;
            // The trailing half is the half away from the leading edge.
            const bool rightHalf = 2 * (x - left) >= right - left;
            *trailing = (lead <= trail) == rightHalf ? 1 : 0;
            return S_OK;
        }
    }
    *cp = n;
    return S_OK;
}

HRESULT WINAPI ScriptStringOut(SCRIPT_STRING_ANALYSIS analysis, int x, int y, UINT options,
                               const RECT* clip, int, int, BOOL) {
    if (analysis == nullptr) return E_INVALIDARG;
    const StringAnalysis& a = *pAnalysisOf(analysis);
    // The measured advances place the glyphs where the carets say they are.
    const BOOL drawn =
        ExtTextOutW(a.dc, x, y, clip ? options & (ETO_CLIPPED | ETO_OPAQUE) : 0, clip,
                    a.text.c_str(), static_cast<UINT>(a.text.size()), a.advances.data());
    return drawn ? S_OK : E_INVALIDARG;
}

HRESULT WINAPI ScriptStringFree(SCRIPT_STRING_ANALYSIS* analysis) {
    if (analysis == nullptr) return E_INVALIDARG;
    // A null handle is accepted. Clearing the caller's handle makes a second call harmless.
    delete pAnalysisOf(*analysis);
    *analysis = nullptr;
    return S_OK;
}
