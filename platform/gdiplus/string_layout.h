// Lines of a GDI+ string in a layout rectangle: hot-key prefixes, line breaks and word wrap,
// alignment, and the glyphs of each line from the font system's shaping (the one GDI's text
// uses, so that both measure alike). Positions are in world units, with the em at the font's
// size in pixels for the graphics' resolution.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fonts/font.h"
#include "platform/fonts/text_shaper.h"
#include "platform/gdiplus/gdiplus_objects.h"

namespace qx::gdip {

struct StringLine {
    fonts::ShapedText shaped;
    size_t start = 0;  // first unit of the displayed text
    double x = 0;      // pen start of the line's first glyph
    double top = 0;
    double width = 0;  // trailing spaces included only when they are measured
};

struct StringLayout {
    std::shared_ptr<const fonts::CFont> font;
    std::u16string shown;          // the text without hot-key markers
    std::vector<size_t> prefixed;  // units of `shown` a hot-key prefix underlines
    std::vector<StringLine> lines;
    double emPixels = 0;
    double ascent = 0;  // from a line's top to its baseline
    double lineHeight = 0;
    GpRectF bounds{};
    INT fitted = 0;  // units of the caller's text in the lines
};

// Lays out `text` (length -1: up to its terminating zero) in `layout`. `dpi`: the graphics'
// vertical resolution, for point sizes. Fails with the status for a font the font system
// cannot give.
GpStatus LayOutString(const WCHAR* text, INT length, const FontImpl& font, double dpi,
                      const GpRectF& layout, const StringFormatImpl& format, StringLayout* out);

}  // namespace qx::gdip
