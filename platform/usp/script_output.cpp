// Carets within an item and drawing its glyphs.
#include <vector>

#include "platform/usp/usp10.h"
#include "platform/win32/gdi_text.h"

HRESULT WINAPI ScriptCPtoX(int cp, BOOL trailing, int count, int glyphCount, const WORD* clusters,
                           const SCRIPT_VISATTR*, const int* advances,
                           const SCRIPT_ANALYSIS* analysis, int* x) {
    if (x == nullptr || count <= 0 || glyphCount <= 0 || clusters == nullptr ||
        advances == nullptr || analysis == nullptr)
        return E_INVALIDARG;
    const bool rightToLeft = analysis->fRTL != 0;
    int total = 0;
    for (int g = 0; g < glyphCount; ++g)
        total += advances[g];
    // Outside the item the answer is one of its ends: for cp below 0 that is x 0 left to right and
    // the total width right to left, and the reverse for cp at or past count.
    if (cp < 0 || cp >= count) {
        *x = (cp < 0) == rightToLeft ? total : 0;
        return S_OK;
    }
    // The cluster's glyphs: from its start to the next cluster's start in reading order.
    const int start = clusters[cp];
    int lo = start, hi = glyphCount;
    if (rightToLeft) {
        lo = 0;
        hi = start + 1;
    }
    // Narrows the range to the nearest neighbouring cluster. Left to right, clusters 0, 0, 2 with
    // three glyphs give cp 1 the glyphs 0 and 1. Right to left, clusters 2, 2, 0 give cp 0 the
    // glyphs 1 and 2, because start is the rightmost glyph there.
    for (int i = 0; i < count; ++i) {
        const int other = clusters[i];
        if (!rightToLeft && other > start && other < hi) hi = other;
        if (rightToLeft && other < start && other + 1 > lo) lo = other + 1;
    }
    int left = 0, width = 0;
    for (int g = 0; g < glyphCount && g < hi; ++g)
        (g < lo ? left : width) += advances[g];
    // With advances 5, 3, 6 the right-to-left case above has left 5 and width 9, so cp 0 leads at
    // 14 and trails at 5.
    const bool leftEdge = (trailing != FALSE) == rightToLeft;
    *x = leftEdge ? left : left + width;
    return S_OK;
}

HRESULT WINAPI ScriptTextOut(HDC dc, SCRIPT_CACHE*, int x, int y, UINT options, const RECT* rect,
                             const SCRIPT_ANALYSIS*, const WCHAR*, int, const WORD* glyphs,
                             int glyphCount, const int* advances, const int* justify,
                             const GOFFSET* offsets) {
    const int* steps = justify != nullptr ? justify : advances;
    if (dc == nullptr || glyphs == nullptr || glyphCount <= 0 || steps == nullptr)
        return E_INVALIDARG;
    // Offsets become per-glyph displacement pairs: each pair moves from one glyph's offset
    // position to the next, the last back to the pen's end on the baseline.
    const size_t n = size_t(glyphCount);
    // Index n answers 0, which brings the last move back to the baseline.
    auto du = [&](size_t g) { return g < n && offsets != nullptr ? offsets[g].du : 0; };
    auto dv = [&](size_t g) { return g < n && offsets != nullptr ? offsets[g].dv : 0; };
    std::vector<INT> moves(2 * n);
    std::vector<WCHAR> indices(n);
    for (size_t g = 0; g < n; ++g) {
        indices[g] = WCHAR(glyphs[g]);
        // Steps 10, 10 with du 2, 0 start at x + 2 and move 8, then 10: the second glyph sits at x
        // + 10 and the pen ends at x + 20, as it would without offsets.
        moves[2 * g] = steps[g] + du(g + 1) - du(g);
        moves[2 * g + 1] = dv(g + 1) - dv(g);
    }
    // ETO_PDY makes GDI read two moves per glyph, matching the size of moves. Clipping and opaque
    // filling need a rectangle, so those flags are dropped without one.
    const UINT flags =
        ETO_GLYPH_INDEX | ETO_PDY | (rect ? options & (ETO_CLIPPED | ETO_OPAQUE) : 0);
    const BOOL drawn =
        ExtTextOutW(dc, x + du(0), y - dv(0), flags, rect, indices.data(), UINT(n), moves.data());
    return drawn ? S_OK : E_INVALIDARG;
}
