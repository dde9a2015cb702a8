// Shaping and placing one item in the cache's font, its font properties, and the cache.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/fonts/text_shaper.h"
#include "platform/usp/script_cache.h"
#include "platform/usp/usp10.h"

namespace fonts = qx::fonts;
using qx::usp::ScriptCache;

namespace {

// Per character, the index of its cluster's first glyph in reading order: the leftmost glyph
// of a left-to-right cluster, the rightmost of a right-to-left one.
void MapClusters(const std::vector<fonts::ShapedGlyph>& glyphs, int count, bool rightToLeft,
                 WORD* clusters, SCRIPT_VISATTR* attributes) {
    // Here -1 marks a character that has no glyph carrying its index, such as the later letters of
    // a ligature.
    std::vector<int> startOf(size_t(count), -1);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const uint32_t c = glyphs[g].cluster;
        if (c >= uint32_t(count)) continue;
        // Left to right the first glyph seen stays; right to left each later one overwrites it,
        // leaving the rightmost. Glyph clusters 2, 0, 0 right to left give character 0 the start 2
        // and character 2 the start 0.
        if (startOf[c] < 0 || rightToLeft) startOf[c] = int(g);  // glyphs run in visual order
    }
    int current = -1;
    for (int i = 0; i < count; ++i) {
        // A character without a start takes that of the character before it, so the example above
        // ends as clusters 2, 2, 0, the form ScriptCPtoX expects.
        if (startOf[size_t(i)] >= 0) current = startOf[size_t(i)];
        if (current < 0) {
            // A character before the first cluster belongs to the first one.
            for (int j = i; j < count && current < 0; ++j)
                current = startOf[size_t(j)];
        }
        clusters[i] = WORD(current < 0 ? 0 : current);
    }
    for (size_t g = 0; g < glyphs.size(); ++g) {
        SCRIPT_VISATTR attribute{};
        const uint32_t c = glyphs[g].cluster;
        // Marks one glyph per cluster, the same one that clusters points to; right to left that is
        // the cluster's rightmost glyph.
        attribute.fClusterStart = c < uint32_t(count) && startOf[c] == int(g);
        attribute.fZeroWidth = glyphs[g].advance == 0;
        attributes[g] = attribute;
    }
}

}  // namespace

HRESULT WINAPI ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars, int count,
                           int maxGlyphs, SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters,
                           SCRIPT_VISATTR* attributes, int* glyphCount) {
    // Room for at least one glyph per character is required up front, even if ligatures would need
    // less.
    if (chars == nullptr || count <= 0 || maxGlyphs < count || analysis == nullptr ||
        glyphs == nullptr || clusters == nullptr || attributes == nullptr || glyphCount == nullptr)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    ScriptCache* object = qx::usp::pCacheFor(dc, cache, &result);
    if (object == nullptr) return result;
    const bool rightToLeft = analysis->fRTL != 0;
    fonts::ShapeOptions options;
    options.kerning = true;  // kerned as the font's tables ask, like the string analysis
    const std::u16string_view text(chars, size_t(count));
    // The run starts at 0 of a view holding just this item, so MapClusters can use the cluster
    // values as indices into the item's characters.
    std::vector<fonts::ShapedGlyph> shaped =
        fonts::ShapeRun(object->font->Primary(), text, 0, text.size(),
                        qx::usp::ScriptTagOfId(analysis->eScript), rightToLeft, options);
    // Cleared before the checks that can fail, so a failed call leaves no older shaping for
    // ScriptPlace to match.
    object->lastShaped.clear();
    const bool missing = std::any_of(shaped.begin(), shaped.end(),
                                     [](const fonts::ShapedGlyph& g) { return g.glyph == 0; });
    // Glyph 0 is the font's missing glyph. For a complex script it fails the call, which lets the
    // caller try another font; for other scripts it stays in the output.
    if (missing && qx::usp::bComplexScriptId(analysis->eScript)) return USP_E_SCRIPT_NOT_IN_FONT;
    // Tested before the output arrays are touched, so the caller can retry with larger ones.
    if (shaped.size() > size_t(maxGlyphs)) return E_OUTOFMEMORY;
    for (size_t g = 0; g < shaped.size(); ++g)
        glyphs[g] = WORD(shaped[g].glyph);
    MapClusters(shaped, count, rightToLeft, clusters, attributes);
    *glyphCount = int(shaped.size());
    object->lastShaped = std::move(shaped);
    return S_OK;
}

HRESULT WINAPI ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int glyphCount,
                           const SCRIPT_VISATTR* attributes, SCRIPT_ANALYSIS* analysis,
                           int* advances, GOFFSET* offsets, ABC* abc) {
    if (glyphs == nullptr || glyphCount <= 0 || attributes == nullptr || analysis == nullptr ||
        advances == nullptr || offsets == nullptr)
        return E_INVALIDARG;
    HRESULT result = S_OK;
    ScriptCache* object = qx::usp::pCacheFor(dc, cache, &result);
    if (object == nullptr) return result;
    const std::vector<fonts::ShapedGlyph>& last = object->lastShaped;
    // The kept shaping is used only if count and every glyph index agree with it. Shaping another
    // item with the same cache in between replaces it, so an item should be placed right after it
    // is shaped, or it loses its kerning and offsets.
    bool fromShaping = last.size() == size_t(glyphCount);
    for (int g = 0; fromShaping && g < glyphCount; ++g)
        fromShaping = last[size_t(g)].glyph == glyphs[g];
    fonts::CSizedFont& face = object->font->Primary();
    int total = 0;
    for (int g = 0; g < glyphCount; ++g) {
        if (fromShaping) {
            const fonts::ShapedGlyph& shaped = last[size_t(g)];
            advances[g] = shaped.advance;
            // Offsets are rounded to whole pixels, and y changes sign because dv counts up.
            offsets[g] =
                GOFFSET{LONG(std::lround(shaped.xOffset)), LONG(-std::lround(shaped.yOffset))};
        } else {
            // Glyphs from elsewhere get the face's own advance and stay on the baseline.
            advances[g] = face.nAdvance(glyphs[g]);
            offsets[g] = GOFFSET{0, 0};
        }
        total += advances[g];
    }
    if (abc != nullptr) {
        const fonts::GlyphMetrics first = face.Metrics(glyphs[0]);
        const fonts::GlyphMetrics end = face.Metrics(glyphs[glyphCount - 1]);
        // A is the space before the first glyph's ink, C the space after the last one's, and B the
        // rest. A total of 20, a first left of 1 and a last glyph with advance 8, left 1 and width
        // 6 give A 1, C 1 and B 18.
        abc->abcA = first.left;
        abc->abcC = advances[glyphCount - 1] - (end.left + end.width);
        // B is unsigned, so a negative remainder is held at 0 instead of wrapping to a huge width.
        abc->abcB = UINT(std::max(0, total - abc->abcA - abc->abcC));
    }
    return S_OK;
}

HRESULT WINAPI ScriptGetFontProperties(HDC dc, SCRIPT_CACHE* cache,
                                       SCRIPT_FONTPROPERTIES* properties) {
    // The caller sets cBytes before the call; another size is refused before anything is written.
    if (properties == nullptr || properties->cBytes != int(sizeof(SCRIPT_FONTPROPERTIES)))
        return E_INVALIDARG;
    HRESULT result = S_OK;
    ScriptCache* object = qx::usp::pCacheFor(dc, cache, &result);
    if (object == nullptr) return result;
    fonts::CSizedFont& face = object->font->Primary();
    properties->wgBlank = WORD(face.nGlyphIndex(U' '));
    properties->wgDefault = 0;
    properties->wgInvalid = 0;
    const uint32_t kashida = face.nGlyphIndex(U'\u0640');
    // Index 0 means the face has no such glyph, which is reported as 0xFFFF with a width of 0.
    properties->wgKashida = kashida != 0 ? WORD(kashida) : 0xFFFF;
    properties->iKashidaWidth = kashida != 0 ? face.nAdvance(kashida) : 0;
    return S_OK;
}

HRESULT WINAPI ScriptCacheGetHeight(HDC dc, SCRIPT_CACHE* cache, LONG* height) {
    if (height == nullptr) return E_INVALIDARG;
    HRESULT result = S_OK;
    ScriptCache* object = qx::usp::pCacheFor(dc, cache, &result);
    if (object == nullptr) return result;
    *height = object->font->Metrics().height;
    return S_OK;
}

HRESULT WINAPI ScriptFreeCache(SCRIPT_CACHE* cache) {
    if (cache == nullptr) return E_INVALIDARG;
    // The cast gives delete the real type, so the destructor runs and the font reference is
    // dropped. An empty cache is fine here, and clearing the slot makes the next call with a DC
    // build a new object.
    delete static_cast<ScriptCache*>(*cache);
    *cache = nullptr;
    return S_OK;
}
