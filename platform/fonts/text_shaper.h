// Shaping of one line of text in a font: bidirectional levels (FriBidi), script and font
// runs with per-script fallback faces, and glyphs from HarfBuzz, placed in visual order in
// whole-pixel advances, as GDI places text.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/fonts/font.h"

namespace qx::fonts {

struct ShapeOptions {
    bool rightToLeft = false;  // paragraph direction (ETO_RTLREADING)
    bool kerning = false;      // GDI kerns only when asked (GCP_USEKERNING)
    bool ligatures = false;    // discretionary and standard ligatures of simple scripts
};

struct ShapedGlyph {
    CSizedFont* font = nullptr;  // kept alive by ShapedText::fonts
    uint32_t glyph = 0;
    uint32_t cluster = 0;  // index of the first UTF-16 unit of the glyph's cluster
    int advance = 0;       // whole pixels
    double xOffset = 0;    // pixels, y down
    double yOffset = 0;
    bool rightToLeft = false;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;  // visual order, left to right
    std::vector<std::shared_ptr<CSizedFont>> fonts;
    // Per UTF-16 unit in logical order: the cluster's advance on its first unit, 0 on the
    // others, so that the advances add up to the width.
    std::vector<int> unitAdvances;
    std::vector<uint8_t> levels;  // bidirectional embedding level per unit
    int width = 0;
    bool hasRightToLeft = false;
};

ShapedText ShapeText(const CFont& font, std::u16string_view text, const ShapeOptions& options);

// A stretch of text in one bidirectional level and one script (an ISO 15924 tag as HarfBuzz
// spells it; common and inherited characters join the script around them).
struct TextItem {
    size_t start = 0;  // UTF-16 units
    size_t end = 0;
    uint8_t level = 0;
    uint32_t scriptTag = 0;
};

// Items in logical order.
std::vector<TextItem> ItemizeText(std::u16string_view text, bool rightToLeft);
// The units [start, end) of `text` in one face, one script and one direction, the rest of the
// text as context: glyphs in visual order, clusters as unit indexes into `text`, no fallback.
std::vector<ShapedGlyph> ShapeRun(CSizedFont& face, std::u16string_view text, size_t start,
                                  size_t end, uint32_t scriptTag, bool rightToLeft,
                                  const ShapeOptions& options);
// The script tag of one code point (Zyyy common, Zinh inherited, Zzzz unknown).
uint32_t ScriptTagOf(char32_t codePoint);
// Scripts written without contextual shaping: a face lacking a glyph shows its default glyph.
bool bSimpleScriptTag(uint32_t tag);

}  // namespace qx::fonts
