// CUniscribeItemLayout: a text itemized and shaped item by item on a device context, so that
// letter spacing can be added to the glyph advances. Items the selected font cannot show are
// shaped with fallback faces chosen by script from the built-in table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/usp/usp10.h"

class CDrawFont;

// One item's shaping. Owns its Uniscribe cache and its fallback font.
struct STShapedItem {
    SCRIPT_CACHE cache = nullptr;
    int32_t nGlyphs = 0;
    std::vector<WORD> glyphs;
    std::vector<WORD> clusters;  // one per character
    std::vector<SCRIPT_VISATTR> visAttrs;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    ABC abc{};
    int32_t nWidth = -1;  // -1: not yet computed
    HFONT hFallbackFont = nullptr;

    STShapedItem() = default;
    ~STShapedItem();
    STShapedItem(const STShapedItem&) = delete;
    STShapedItem& operator=(const STShapedItem&) = delete;
};

class CUniscribeItemLayout {
public:
    // Null for no text, no DC, a length below 1, or an item that cannot be shaped.
    static std::unique_ptr<CUniscribeItemLayout> pBuild(HDC dc, const WCHAR* text, int32_t length,
                                                        CDrawFont* font);
    CUniscribeItemLayout(const CUniscribeItemLayout&) = delete;
    CUniscribeItemLayout& operator=(const CUniscribeItemLayout&) = delete;

    // Whole units after every cluster; a right-to-left item's last cluster gets none.
    void AddLetterSpacing(int32_t spacing);
    // Computed on the first call: the widest cache height, the sum of all advances.
    void GetSize(int32_t* width, int32_t* height);
    // x of a character's leading (or trailing) edge; false outside every item.
    bool bCaretX(int32_t index, bool trailing, int32_t* x);
    // Every item's glyphs in visual order from (x, y) with the DC's alignment and colour.
    void Draw(HDC dc, int32_t x, int32_t y);

private:
    explicit CUniscribeItemLayout(HDC dc) : m_hDC(dc) {}
    bool bShapeItem(int32_t item, const WCHAR* text, CDrawFont* font);
    bool bNeedsFallback(HRESULT shaped, STShapedItem& record);
    int32_t nItemWidth(int32_t item);

    HDC m_hDC;
    SCRIPT_ITEM m_items[256]{};  // item count + 1 entries used: the last gives the end
    int32_t m_nItems = 0;        // at most 255
    std::unique_ptr<STShapedItem[]> m_pShaped;
    std::vector<int> m_visualToLogical;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bComputed = false;
};
