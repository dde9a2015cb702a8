/*
 * Turns a string into shaped, positioned lines for a layout rectangle. Hot-key markers are removed
 * first, then the displayed text is cut into paragraphs at line breaks, shaped, wrapped where too
 * wide, and aligned once the line widths are known. Offsets in the displayed text differ from
 * those in the caller's text, so a source map built during stripping turns the fitted count back
 * into caller units. The font metrics have to be set before the line loop, because its height test
 * uses the line height.
 */
#include "platform/gdiplus/string_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts/font_request.h"

namespace qx::gdip {

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x3000;
}

// The displayed text, where each of its units came from, and the units a prefix marks.
void StripPrefixes(std::u16string_view text, INT prefix, StringLayout* out,
                   std::vector<size_t>* sourceOf) {
    out->shown.clear();
    sourceOf->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        // A '&' that ends the text has no unit to mark, so it falls through and is shown as it
        // stands.
        if (prefix != HotkeyPrefixNone && text[i] == u'&' && i + 1 < text.size()) {
            ++i;  // "&&" shows one '&'; "&x" shows x, underlined with Show
            if (text[i] != u'&' && prefix == HotkeyPrefixShow)
                out->prefixed.push_back(out->shown.size());
        }
        sourceOf->push_back(i);
        out->shown.push_back(text[i]);
    }
    // The extra entry maps the end of the displayed text, so the map has one entry more than
    // `shown`. With prefixes on, "&File" gives "File" and the map 1, 2, 3, 4, 5.
    sourceOf->push_back(text.size());
}

// Width of a shaped line; trailing spaces count only when measured.
double LineWidth(const fonts::ShapedText& shaped, std::u16string_view line, bool trailing) {
    double width = shaped.width;
    if (trailing) return width;
    // Walks back over the trailing space run and takes off each advance; a unit without an advance
    // takes nothing off.
    for (size_t i = line.size(); i > 0 && IsSpace(line[i - 1]); --i) {
        if (i - 1 < shaped.unitAdvances.size()) width -= shaped.unitAdvances[i - 1];
    }
    return std::max(width, 0.0);
}

struct Span {
    size_t start = 0;
    size_t end = 0;
};

// Greedy word wrap of one paragraph, from the advances of its units.
std::vector<Span> Wrap(std::u16string_view text, size_t start, const std::vector<int>& advances,
                       double available) {
    // With advances of 10 and 35 available, "ab cd" passes the limit at 'c' (40). The cut falls
    // after the space, giving the spans 0..3 and 3..5.
    std::vector<Span> spans;
    size_t lineStart = 0;
    size_t lastBreak = 0;  // just after the last space run, 0: none in this line
    double width = 0;
    for (size_t u = 0; u < text.size(); ++u) {
        width += u < advances.size() ? advances[u] : 0;
        if (IsSpace(text[u])) {
            lastBreak = u + 1;
            continue;  // spaces hang past the edge
        }
        // The first unit of a line is accepted whatever its width; otherwise a unit wider than the
        // rectangle would produce an empty span.
        if (width <= available + 1e-6 || u == lineStart) continue;
        // Without a space in this line the word itself is split before the unit that overflowed.
        const size_t cut = lastBreak > lineStart ? lastBreak : u;
        spans.push_back({start + lineStart, start + cut});
        lineStart = cut;
        lastBreak = 0;
        width = 0;
        // After a cut at a space, the units from there up to u have already been passed, so their
        // advances are added up again for the new line.
        for (size_t k = lineStart; k <= u; ++k)
            width += k < advances.size() ? advances[k] : 0;
    }
    spans.push_back({start + lineStart, start + text.size()});
    return spans;
}

}  // namespace

GpStatus LayOutString(const WCHAR* text, INT length, const FontImpl& font, double dpi,
                      const GpRectF& layout, const StringFormatImpl& format, StringLayout* out) {
    *out = StringLayout();
    size_t count = 0;
    // Any negative length, not just -1, means zero-terminated text.
    if (length < 0) {
        while (text[count] != 0)
            ++count;
    } else {
        count = static_cast<size_t>(length);
    }
    std::vector<size_t> sourceOf;
    StripPrefixes(std::u16string_view(text, count), format.hotkeyPrefix, out, &sourceOf);

    // Every unit other than pixels is scaled as points: a size of 12 at 96 dpi gives 16 pixels.
    out->emPixels = font.unit == UnitPixel ? font.size : font.size * dpi / 72.0;
    fonts::FontRequest request;
    request.face = font.family;
    // The request takes a whole number of pixels, at least 1, while emPixels keeps its fraction
    // for the metrics and padding below.
    request.height = -std::max(1, static_cast<int>(std::lround(out->emPixels)));
    request.weight = (font.style & FontStyleBold) != 0 ? 700 : 400;
    request.italic = (font.style & FontStyleItalic) != 0;
    request.quality = fonts::kAntialiasedQuality;
    out->font = fonts::CFont::pGet(request);
    if (!out->font) return FontFamilyNotFound;
    const fonts::FaceDesignMetrics& design = out->font->Primary().File().Design();
    const double scale = design.unitsPerEm > 0 ? out->emPixels / design.unitsPerEm : 0;
    // The descender is subtracted because hhea stores it as a negative number below the baseline.
    // With 1000 units per em, win metrics 900 and 200, hhea 900, -200 and 100, and an em of 20
    // pixels, the line height is 1200 * 0.02 = 24 and the ascent 18.
    const int hhea = design.hheaAscender - design.hheaDescender + design.hheaLineGap;
    out->ascent = design.winAscent * scale;
    out->lineHeight = std::max(design.winAscent + design.winDescent, hhea) * scale;

    const bool typographic = format.typographic;
    const double pad = typographic ? 0.0 : out->emPixels / 6.0;
    const bool trailing = (format.flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
    // A width of zero or less means unbounded, so there is no edge to wrap at.
    const bool wrap = (format.flags & StringFormatFlagsNoWrap) == 0 && layout.Width > 0;
    const double available = std::max(0.0, layout.Width - 2 * pad);
    fonts::ShapeOptions options;
    options.rightToLeft = (format.flags & StringFormatFlagsDirectionRightToLeft) != 0;

    const std::u16string& shown = out->shown;
    const bool lineLimit = (format.flags & StringFormatFlagsLineLimit) != 0;
    // The first line is kept however low the rectangle is. With lines of 20 in a height of 50, the
    // third line starts at 40 and is kept, though cut off at the bottom; under the line limit it
    // is dropped, since it would end at 60.
    auto fits = [&](size_t index) {
        if (layout.Height <= 0 || index == 0) return true;
        const double top = index * out->lineHeight;
        return lineLimit ? top + out->lineHeight <= layout.Height + 1e-3 : top < layout.Height;
    };
    size_t consumed = 0;  // displayed units placed, with the line breaks after them
    bool full = false;
    for (size_t start = 0; start < shown.size() && !full;) {
        size_t end = start;
        while (end < shown.size() && shown[end] != u'\n' && shown[end] != u'\r')
            ++end;
        // "\r\n" is skipped as one break. A blank line between two breaks still yields an empty
        // line, but a break at the very end adds none, because the loop stops once start reaches
        // the end.
        size_t next = end;
        if (next < shown.size())
            next +=
                shown[next] == u'\r' && next + 1 < shown.size() && shown[next + 1] == u'\n' ? 2 : 1;
        const std::u16string_view paragraph(shown.data() + start, end - start);
        fonts::ShapedText shaped = fonts::ShapeText(*out->font, paragraph, options);
        std::vector<Span> spans{{start, end}};
        if (wrap && LineWidth(shaped, paragraph, false) > available + 1e-6)
            spans = Wrap(paragraph, start, shaped.unitAdvances, available);
        for (size_t k = 0; k < spans.size(); ++k) {
            if (!fits(out->lines.size())) {
                full = true;
                break;
            }
            const Span& span = spans[k];
            const std::u16string_view part(shown.data() + span.start, span.end - span.start);
            StringLine line;
            line.start = span.start;
            // A single span covers the whole paragraph, so its shaping can be moved out; the loop
            // then runs only once. Wrapped parts are shaped again, as the first result spans all
            // of them.
            line.shaped =
                spans.size() == 1 ? std::move(shaped) : fonts::ShapeText(*out->font, part, options);
            line.width = LineWidth(line.shaped, part, trailing);
            out->lines.push_back(std::move(line));
            consumed = k + 1 == spans.size() ? next : span.end;
        }
        start = next;
    }
    // Going through the map counts the markers passed over: if only "Ab" of "Ab&cd" is placed with
    // prefixes on, consumed is 2 and the caller's count is 3.
    out->fitted = static_cast<INT>(sourceOf[std::min(consumed, sourceOf.size() - 1)]);

    // Alignment in the rectangle, or about its corner when it is unbounded that way.
    double widest = 0;
    for (const StringLine& line : out->lines)
        widest = std::max(widest, line.width);
    const double total = out->lines.size() * out->lineHeight;
    double top = layout.Y;
    // Lines taller in total than the rectangle give a negative offset, so centred text overflows
    // equally above and below.
    if (layout.Height > 0 && format.lineAlign == StringAlignmentCenter)
        top += (layout.Height - total) / 2;
    if (layout.Height > 0 && format.lineAlign == StringAlignmentFar) top += layout.Height - total;
    double left = INFINITY;
    for (size_t i = 0; i < out->lines.size(); ++i) {
        StringLine& line = out->lines[i];
        double x = layout.X + pad;
        if (layout.Width > 0) {
            // For a width of 100 and a pad of 5, 90 is available; a line of 50 starts at 5 + 20 =
            // 25 and is centred on 50.
            if (format.align == StringAlignmentCenter) x += (available - line.width) / 2;
            if (format.align == StringAlignmentFar) x += available - line.width;
        } else {
            if (format.align == StringAlignmentCenter) x = layout.X - line.width / 2;
            if (format.align == StringAlignmentFar) x = layout.X - pad - line.width;
        }
        line.x = x;
        line.top = top + i * out->lineHeight;
        // The bounds take in the padding, so the left edge lies one pad before the leftmost pen
        // start.
        left = std::min(left, x - pad);
    }
    if (out->lines.empty()) {
        out->bounds = GpRectF{layout.X, layout.Y, 0, 0};
    } else {
        out->bounds = GpRectF{static_cast<REAL>(left), static_cast<REAL>(top),
                              static_cast<REAL>(widest + 2 * pad), static_cast<REAL>(total)};
    }
    return Ok;
}

}  // namespace qx::gdip
