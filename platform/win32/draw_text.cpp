// DrawTextW and the tabbed-text calls: lines broken at line feeds and, with DT_WORDBREAK, at
// blanks (a word longer than the line broken by characters only with DT_EDITCONTROL), '&'
// prefixes, tabs, the three ellipsis kinds, alignment, and measuring with DT_CALCRECT.
#include "platform/win32/draw_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/gdi_text_context.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

namespace {

using qx::gdi::CTextContext;

constexpr std::u16string_view kEllipsis = u"...";

// Tab stops: explicit positions, then (or with none) every `interval` units.
struct TabStops {
    std::vector<int> positions;
    int interval = 0;

    int Next(int x) const {
        for (int position : positions)
            if (position > x) return position;
        if (interval <= 0) return x;
        int base = positions.empty() ? 0 : positions.back();
        if (x < base) return base;
        return base + ((x - base) / interval + 1) * interval;
    }
};

class CTextMeasure {
public:
    explicit CTextMeasure(const CTextContext& context) : context_(context) {}
    // Advances per UTF-16 unit, the character extra included: the text is shaped once and
    // pieces of it are measured by adding up (GDI does not kern, so widths add up).
    std::vector<int> Advances(std::u16string_view text) const {
        std::vector<int> advances = context_.Shape(text, false, false).unitAdvances;
        int extra = context_.nCharacterExtra();
        if (extra != 0)
            for (size_t i = 0; i < text.size(); ++i)
                if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) advances[i] += extra;
        return advances;
    }
    int Width(std::u16string_view text) const {
        int width = 0;
        for (int advance : Advances(text))
            width += advance;
        return width;
    }
    // Widths of every prefix of `text` (size + 1 entries), tabs expanded from x = 0 (tabs
    // null: tabs measure as glyphs).
    std::vector<int> PrefixWidths(std::u16string_view text, const TabStops* tabs) const {
        std::vector<int> advances = Advances(text);
        std::vector<int> widths(text.size() + 1, 0);
        int x = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            x = (tabs != nullptr && text[i] == u'\t') ? tabs->Next(x) : x + advances[i];
            widths[i + 1] = x;
        }
        return widths;
    }
    int TabbedWidth(std::u16string_view text, const TabStops* tabs) const {
        return PrefixWidths(text, tabs).back();
    }

private:
    const CTextContext& context_;
};

struct Line {
    std::u16string text;  // as drawn (prefixes removed)
    size_t start = 0;     // offset of the line in the prepared text
    size_t next = 0;      // offset where the next line starts (separators consumed)
    int underline = -1;   // index of the prefixed character, or -1
};

// Removes '&' prefixes: "&&" is one '&', "&x" marks x. Answers the text, the index of the
// last marked character, and for every offset of the result the offset in `text`.
std::u16string StripPrefixes(std::u16string_view text, int* marked,
                             std::vector<size_t>* sourceOffsets) {
    std::u16string out;
    *marked = -1;
    sourceOffsets->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        size_t from = i;
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&') *marked = int(out.size());
        } else if (text[i] == u'&') {
            continue;
        }
        out.push_back(text[i]);
        sourceOffsets->push_back(from);
    }
    sourceOffsets->push_back(text.size());
    return out;
}

std::u16string EndEllipsis(const CTextMeasure& measure, std::u16string_view text, int width,
                           const TabStops* tabs) {
    int dots = measure.Width(kEllipsis);
    std::vector<int> widths = measure.PrefixWidths(text, tabs);
    size_t keep = text.size();
    while (keep > 0 && widths[keep] + dots > width)
        --keep;
    return std::u16string(text.substr(0, keep)) + std::u16string(kEllipsis);
}

std::u16string WordEllipsis(const CTextMeasure& measure, std::u16string_view text, int width,
                            const TabStops* tabs) {
    int dots = measure.Width(kEllipsis);
    std::vector<int> widths = measure.PrefixWidths(text, tabs);
    // The longest run of whole words that fits with the ellipsis.
    for (size_t end = text.size(); end > 0; --end) {
        bool wordEnd = end == text.size() || text[end] == u' ';
        if (!wordEnd || text[end - 1] == u' ') continue;
        if (widths[end] + dots <= width)
            return std::u16string(text.substr(0, end)) + std::u16string(kEllipsis);
    }
    return EndEllipsis(measure, text, width, tabs);
}

std::u16string PathEllipsis(const CTextMeasure& measure, std::u16string_view text, int width,
                            const TabStops* tabs) {
    size_t slash = text.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) return EndEllipsis(measure, text, width, tabs);
    std::u16string end = std::u16string(kEllipsis) + std::u16string(text.substr(slash));
    int endWidth = measure.Width(end);
    std::vector<int> widths = measure.PrefixWidths(text.substr(0, slash), tabs);
    for (size_t keep = slash; keep-- > 0;)
        if (widths[keep] + endWidth <= width) return std::u16string(text.substr(0, keep)) + end;
    // Not even the last part fits: it is shortened at its end as well.
    return EndEllipsis(measure, end, width, tabs);
}

// Breaks `text` into lines at line feeds and, with DT_WORDBREAK, at blanks.
std::vector<Line> BreakLines(const CTextMeasure& measure, std::u16string_view text, UINT format,
                             int width, const TabStops* tabs) {
    std::vector<Line> lines;
    bool single = (format & DT_SINGLELINE) != 0;
    bool wordBreak = (format & DT_WORDBREAK) != 0 && !single;
    bool byCharacters = (format & DT_EDITCONTROL) != 0;
    size_t position = 0;
    while (position <= text.size()) {
        // One paragraph: up to CR LF, LF or CR.
        size_t end = single ? text.size() : text.find_first_of(u"\r\n", position);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view paragraph = text.substr(position, end - position);
        if (!wordBreak) {
            lines.push_back({std::u16string(paragraph), position, position + paragraph.size()});
        } else {
            std::vector<int> advances = measure.Advances(paragraph);
            size_t start = 0;
            do {
                // The characters that fit from the line's start (tabs from its left edge).
                size_t fit = start;
                int x = 0;
                while (fit < paragraph.size()) {
                    int next = (tabs != nullptr && paragraph[fit] == u'\t') ? tabs->Next(x)
                                                                            : x + advances[fit];
                    if (next > width) break;
                    x = next;
                    ++fit;
                }
                if (fit == paragraph.size()) {
                    lines.push_back({std::u16string(paragraph.substr(start)), position + start,
                                     position + paragraph.size()});
                    break;
                }
                // Back to the last blank; a blank that does not fit ends the line there.
                size_t cut = fit;
                if (paragraph[fit] != u' ')
                    while (cut > start && paragraph[cut - 1] != u' ')
                        --cut;
                if (cut == start) {
                    // A word longer than the line: cut by characters (at least one) for an
                    // edit control, else kept whole up to its end.
                    if (byCharacters) {
                        cut = std::max(fit, start + 1);
                    } else {
                        cut = paragraph.find(u' ', start);
                        if (cut == std::u16string_view::npos) cut = paragraph.size();
                    }
                }
                size_t lineStart = start;
                std::u16string_view piece = paragraph.substr(start, cut - start);
                while (!piece.empty() && piece.back() == u' ')
                    piece.remove_suffix(1);
                start = cut;
                while (start < paragraph.size() && paragraph[start] == u' ')
                    ++start;
                lines.push_back({std::u16string(piece), position + lineStart, position + start});
            } while (start < paragraph.size());
        }
        if (end >= text.size()) break;
        position =
            end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
        lines.back().next = position;
        if (position == text.size()) break;  // a final line break opens no line
    }
    return lines;
}

// Draws one line with its tabs at (x, y) (top of the line).
void DrawLine(HDC dc, const CTextMeasure& measure, const Line& line, int x, int y, UINT options,
              const RECT* clip, const TabStops* tabs) {
    std::u16string_view text = line.text;
    if (tabs == nullptr) {
        ExtTextOutW(dc, x, y, options, clip, text.data(), UINT(text.size()), nullptr);
        return;
    }
    int pen = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\t') {
            std::u16string_view piece = text.substr(start, i - start);
            if (!piece.empty())
                ExtTextOutW(dc, x + pen, y, options, clip, piece.data(), UINT(piece.size()),
                            nullptr);
            pen += measure.Width(piece);
            if (i < text.size()) pen = tabs->Next(pen);
            start = i + 1;
        }
    }
}

}  // namespace

int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format,
                       LPDRAWTEXTPARAMS params) {
    if (rect == nullptr || (text == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (params != nullptr && params->cbSize != sizeof(DRAWTEXTPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count < 0) count = lstrlenW(text);
    CTextContext context(dc);
    if (!context.bValid()) return 0;
    CTextMeasure measure(context);
    const qx::fonts::FontMetrics& metrics = context.Font().Metrics();
    int lineHeight = metrics.height + ((format & DT_EXTERNALLEADING) ? metrics.externalLeading : 0);
    if (params != nullptr) params->uiLengthDrawn = 0;
    std::u16string_view source(text != nullptr ? text : u"", size_t(count));

    if (source.empty()) {
        // Nothing to draw: one line's height; measured, an empty box (a line high when single).
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left;
            rect->bottom = rect->top + ((format & DT_SINGLELINE) != 0 ? lineHeight : 0);
        }
        return lineHeight;
    }

    RECT box = *rect;
    if (params != nullptr) {
        box.left += params->iLeftMargin;
        box.right -= params->iRightMargin;
    }
    int width = box.right - box.left;

    TabStops tabStops;
    const TabStops* tabs = nullptr;
    if ((format & DT_EXPANDTABS) != 0) {
        // DT_TABSTOP takes the tab length from DRAWTEXTPARAMS, else from bits 8 to 15 of the
        // format (which then also read as the flags that share those bits, as in GDI).
        int tabLength = 8;
        if ((format & DT_TABSTOP) != 0)
            tabLength = params != nullptr ? params->iTabLength : int((format >> 8) & 0xFF);
        else if (params != nullptr && params->iTabLength > 0)
            tabLength = params->iTabLength;
        if (tabLength <= 0) tabLength = 8;
        tabStops.interval = tabLength * metrics.aveCharWidth;
        tabs = &tabStops;
    }

    // Prefixes go before breaking, so that breaking measures what is drawn.
    int marked = -1;
    std::vector<size_t> sourceOffsets;
    std::u16string prepared;
    if ((format & DT_NOPREFIX) != 0) {
        prepared = std::u16string(source);
        for (size_t i = 0; i <= source.size(); ++i)
            sourceOffsets.push_back(i);
    } else {
        prepared = StripPrefixes(source, &marked, &sourceOffsets);
    }
    std::vector<Line> lines = BreakLines(measure, prepared, format, width, tabs);
    if (marked >= 0 && (format & DT_HIDEPREFIX) == 0) {
        for (Line& line : lines) {
            if (size_t(marked) >= line.start && size_t(marked) < line.start + line.text.size()) {
                line.underline = int(size_t(marked) - line.start);
                break;
            }
        }
    }

    bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    bool modified = false;
    if (ellipsis) {
        for (Line& line : lines) {
            if (measure.TabbedWidth(line.text, tabs) <= width) continue;
            if ((format & DT_PATH_ELLIPSIS) != 0)
                line.text = PathEllipsis(measure, line.text, width, tabs);
            else if ((format & DT_WORD_ELLIPSIS) != 0)
                line.text = WordEllipsis(measure, line.text, width, tabs);
            else
                line.text = EndEllipsis(measure, line.text, width, tabs);
            line.underline = -1;
            modified = true;
        }
    }
    if (modified && (format & DT_MODIFYSTRING) != 0 && lines.size() == 1 && text != nullptr) {
        // The caller's buffer holds count + 4 characters (with the terminator).
        size_t length = std::min<size_t>(lines[0].text.size(), size_t(count) + 3);
        std::copy_n(lines[0].text.data(), length, text);
        text[length] = u'\0';
    }

    int textWidth = 0;
    for (const Line& line : lines)
        textWidth = std::max(textWidth, measure.TabbedWidth(line.text, tabs));
    int totalHeight = int(lines.size()) * lineHeight;
    bool single = (format & DT_SINGLELINE) != 0;
    int top = box.top;
    if (single && (format & DT_VCENTER) != 0)
        top = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM) != 0)
        top = box.bottom - lineHeight;

    if ((format & DT_CALCRECT) != 0) {
        // Only the right and bottom change (and the left for centred or right-aligned text
        // that is wider than the rectangle, which Windows keeps: it is left alone here).
        rect->right = rect->left + textWidth +
                      (params != nullptr ? params->iLeftMargin + params->iRightMargin : 0);
        rect->bottom = rect->top + totalHeight;
        if (params != nullptr) params->uiLengthDrawn = UINT(count);
        return totalHeight;
    }

    UINT align = GetTextAlign(dc);
    SetTextAlign(dc, (align & TA_UPDATECP) | TA_LEFT | TA_TOP);
    UINT options = (format & DT_NOCLIP) != 0 ? 0 : ETO_CLIPPED;
    if ((format & DT_RTLREADING) != 0) options |= ETO_RTLREADING;
    COLORREF colour = GetTextColor(dc);
    int y = top;
    size_t drawnLines = 0;
    for (const Line& line : lines) {
        if (!single && y >= rect->bottom && drawnLines > 0) break;
        if ((format & DT_EDITCONTROL) != 0 && !single && drawnLines > 0 &&
            y + lineHeight > rect->bottom)
            break;
        int lineWidth = measure.TabbedWidth(line.text, tabs);
        int x = box.left;
        if ((format & DT_CENTER) != 0)
            x = box.left + (width - lineWidth) / 2;
        else if ((format & DT_RIGHT) != 0)
            x = box.right - lineWidth;
        if ((format & DT_PREFIXONLY) == 0) DrawLine(dc, measure, line, x, y, options, rect, tabs);
        if (line.underline >= 0) {
            // The prefixed character's underline, one pixel below the baseline.
            int from =
                x + measure.TabbedWidth(
                        std::u16string_view(line.text).substr(0, size_t(line.underline)), tabs);
            int to =
                x + measure.TabbedWidth(
                        std::u16string_view(line.text).substr(0, size_t(line.underline) + 1), tabs);
            HBRUSH brush = CreateSolidBrush(colour);
            RECT bar{from, y + metrics.ascent + 1, to, y + metrics.ascent + 2};
            if ((format & DT_NOCLIP) != 0 || (bar.top >= rect->top && bar.bottom <= rect->bottom))
                FillRect(dc, &bar, brush);
            DeleteObject(brush);
        }
        y += lineHeight;
        ++drawnLines;
    }
    SetTextAlign(dc, align);
    if (params != nullptr) {
        // Characters of the lines drawn, with their line breaks, in the caller's text.
        if (drawnLines == lines.size()) {
            params->uiLengthDrawn = UINT(count);
        } else {
            size_t next = drawnLines == 0 ? 0 : lines[drawnLines - 1].next;
            params->uiLengthDrawn = UINT(sourceOffsets[std::min(next, sourceOffsets.size() - 1)]);
        }
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) return top - rect->top + lineHeight;
    return totalHeight;
}

int WINAPI DrawTextW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextExW(dc, text, count, rect, format, nullptr);
}

namespace {

TabStops MakeTabStops(const CTextContext& context, int tabCount, const INT* tabStops, int origin) {
    TabStops tabs;
    int average = context.Font().Metrics().aveCharWidth;
    if (tabCount <= 0 || tabStops == nullptr) {
        tabs.interval = 8 * average;
    } else if (tabCount == 1) {
        tabs.interval = tabStops[0] > 0 ? tabStops[0] : 8 * average;
    } else {
        for (int i = 0; i < tabCount; ++i)
            tabs.positions.push_back(std::abs(tabStops[i]) - origin);
        tabs.interval = 8 * average;
    }
    return tabs;
}

}  // namespace

DWORD WINAPI GetTabbedTextExtentW(HDC dc, LPCWSTR text, int count, int tabCount,
                                  const INT* tabStops) {
    if (count < 0 || (count > 0 && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CTextContext context(dc);
    if (!context.bValid()) return 0;
    CTextMeasure measure(context);
    TabStops tabs = MakeTabStops(context, tabCount, tabStops, 0);
    int width = measure.TabbedWidth(
        std::u16string_view(text != nullptr ? text : u"", size_t(count)), &tabs);
    int height = context.Font().Metrics().height;
    return DWORD(width & 0xFFFF) | (DWORD(height & 0xFFFF) << 16);
}

LONG WINAPI TabbedTextOutW(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount,
                           const INT* tabStops, int tabOrigin) {
    if (count < 0 || (count > 0 && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CTextContext context(dc);
    if (!context.bValid()) return 0;
    CTextMeasure measure(context);
    // Tab positions count from tabOrigin; the text starts at x.
    TabStops tabs = MakeTabStops(context, tabCount, tabStops, x - tabOrigin);
    Line line{std::u16string(text != nullptr ? text : u"", size_t(count))};
    DrawLine(dc, measure, line, x, y, 0, nullptr, &tabs);
    int width = measure.TabbedWidth(line.text, &tabs);
    int height = context.Font().Metrics().height;
    return LONG(DWORD(width & 0xFFFF) | (DWORD(height & 0xFFFF) << 16));
}
