/*
 * Turns a text into lines of positioned runs that can be measured, hit-tested and aligned. Build
 * drives it: the text is cleaned, cut into text and separator items, reordered for right-to-left
 * formats, then placed item by item with a cursor carrying x, character index and pending
 * separators from one item to the next. In an ellipsis mode the first placement tells how many
 * characters fit, and the steps run again on a shortened text. Reversal and alignment come last,
 * since counting needs runs in ascending character order. The Unicode callbacks are shared by all
 * layouts behind a mutex.
 */
#include "draw/text_layout.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "draw/box_anchor.h"
#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/model/text_format.h"
#include "draw/text_run.h"
#include "foundation/text_helpers.h"
#include "platform/win32/gdi.h"

namespace {

std::mutex gUnicodeMutex;
STLayoutUnicode gUnicode;

// Hands out a copy, so the callbacks run without the mutex held and a later SetLayoutUnicode
// cannot change the pair in the middle of a step.
STLayoutUnicode UnicodeServices() {
    std::lock_guard<std::mutex> lock(gUnicodeMutex);
    return gUnicode;
}

double dRunWidth(ITextRun* run) {
    if (!run) return 0.0;
    double size[2] = {0.0, 0.0};
    run->GetSize(size);
    return size[0];
}

// Size-versioned fields the layout reads beyond the ones with getters.
bool bPrefixProcessing(const CTextFormat* format) {
    // nNoPrefix is read only from a format of at least 44 bytes; a smaller one gets prefix
    // processing.
    return format->nSize < 44 || format->nNoPrefix == 0;
}
bool bTabStopsInUse(const CTextFormat* format) {
    // Strictly greater than 44, unlike the prefix test: a format of exactly 44 bytes has no
    // nExpandTabs to read.
    return format->nSize > 44 && format->nExpandTabs != 0;
}

}  // namespace

void SetLayoutUnicode(const STLayoutUnicode& services) {
    std::lock_guard<std::mutex> lock(gUnicodeMutex);
    gUnicode = services;
}

int32_t nGetLayoutScriptCode(uint32_t codePoint) {
    const STLayoutUnicode unicode = UnicodeServices();
    return unicode.nGetScriptCode ? unicode.nGetScriptCode(codePoint) : -1;
}

// ---- CPlacedRun

CPlacedRun::CPlacedRun(const CDblPoint& position, int32_t charIndex, ITextRun* run)
    : m_position(position), m_nCharIndex(charIndex), m_pRun(run) {
    if (m_pRun) m_pRun->AddRef();
}

CPlacedRun::CPlacedRun(const CPlacedRun& other)
    : m_position(other.m_position), m_nCharIndex(other.m_nCharIndex), m_pRun(other.m_pRun) {
    if (m_pRun) m_pRun->AddRef();
}

// The new run gains its reference before the old one loses its own, so assigning between two
// objects that share a run cannot destroy it on the way.
CPlacedRun& CPlacedRun::operator=(const CPlacedRun& other) {
    if (this == &other) return *this;
    m_position = other.m_position;
    m_nCharIndex = other.m_nCharIndex;
    if (other.m_pRun) other.m_pRun->AddRef();
    if (m_pRun) m_pRun->Release();
    m_pRun = other.m_pRun;
    return *this;
}

CPlacedRun::~CPlacedRun() {
    if (m_pRun) m_pRun->Release();
}

ITextRun* CPlacedRun::pGetRun() {
    if (m_pRun) m_pRun->AddRef();
    return m_pRun;
}

int32_t CPlacedRun::nGetLength() {
    return m_pRun ? m_pRun->nGetLength() : 0;
}

double CPlacedRun::dGetWidth() const {
    return dRunWidth(m_pRun);
}

// ---- CTextLine

CPlacedRun* CTextLine::pGetRun(int32_t index) {
    if (index < 0 || index >= nGetRunCount()) return nullptr;
    return &m_runs[static_cast<size_t>(index)];
}

// The placed run takes its own reference, so the caller still releases the one it holds. The width
// is set to the right end of this run, not summed: a run 20 wide at x 30 gives 50, with the blanks
// before it already inside x. Runs are therefore to be added from left to right.
void CTextLine::AddRun(int32_t charIndex, ITextRun* run, double x) {
    if (!run) return;
    double size[2] = {0.0, 0.0};
    run->GetSize(size);
    m_dWidth = x + size[0];
    m_dHeight = std::max(m_dHeight, size[1]);
    m_runs.emplace_back(CDblPoint{x, m_dY}, charIndex, run);
}

// A gap is a run that starts more than 1e-6 past the end of the one before; touching runs, such as
// two scripts within one word, move together. The first pass counts the gaps because the share of
// each must be known before anything moves. With d = 12 and two gaps g is 6, and three words move
// by 0, 6 and 12.
void CTextLine::Justify(double d) {
    std::vector<bool> startsGap(m_runs.size(), false);
    int32_t gaps = 0;
    // Starting from 0 makes an indent before the first run count as a gap too.
    double previousEnd = 0.0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const double x = m_runs[i].pGetPosition()->x;
        if (x > previousEnd + 1e-6) {
            startsGap[i] = true;
            ++gaps;
        }
        previousEnd = x + m_runs[i].dGetWidth();
    }
    if (gaps == 0) return;
    const double g = d / gaps;
    int32_t k = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (startsGap[i]) ++k;
        m_runs[i].pGetPosition()->x += k * g;
    }
}

// Reversed runs keep their widths and stand from the line's start in their new order, with
// the gaps between them mirrored.
void CTextLine::ReverseRuns() {
    // Each run is mirrored within start..end. Runs at 0 (30 wide) and 40 (20 wide) give end 60:
    // the second lands at 60 - 60 = 0, the first at 60 - 30 = 30, and the gap of 10 stays.
    if (m_runs.size() < 2) return;
    const double start = m_runs.front().pGetPosition()->x;
    const double end = m_runs.back().pGetPosition()->x + m_runs.back().dGetWidth();
    std::reverse(m_runs.begin(), m_runs.end());
    for (CPlacedRun& run : m_runs) {
        CDblPoint* position = run.pGetPosition();
        position->x = start + end - (position->x + run.dGetWidth());
    }
}

// The line's own y moves with its runs, because hit tests and GetLineOrigin read it rather than
// the runs' positions.
void CTextLine::Shift(double dx, double dy) {
    m_dY += dy;
    for (CPlacedRun& run : m_runs) {
        run.pGetPosition()->x += dx;
        run.pGetPosition()->y += dy;
    }
}

// ---- CTextLayout

struct CTextLayout::STLayoutCursor {
    // Blanks met before anything else in the text; CloseLeadingBlanks moves them to the line's
    // m_nExtra.
    int32_t nPending = 0;
    // Separator characters since the last run. They go to the line's m_nExtra when the line ends,
    // and back to 0 when another run follows on the same line.
    int32_t nExtra = 0;
    double dX = 0.0;
    // Set once and not cleared by a new line, so only blanks at the start of the whole text count
    // as leading.
    bool bLeadingClosed = false;
    bool bAtLineStart = true;
    // Index into the prepared text, in which a newline is one character even when a carriage
    // return stood before it.
    int32_t nCharIndex = 0;
    bool bHadCarriageReturns = false;
    double dLineHeight = 0.0;
    CTextLine& rLine(CTextLayout& layout) { return layout.m_lines.back(); }
};

CTextLayout::~CTextLayout() {
    // The placed runs drop their references before the fonts are released.
    m_lines.clear();
    if (m_pDrawingFont) m_pDrawingFont->Release();
    if (m_pFont) m_pFont->Release();
}

int32_t CTextLayout::AddRef() {
    return ++m_nRefs;
}

int32_t CTextLayout::Release() {
    // The count is kept in a local because the object may be gone after DeleteThis.
    int32_t left = --m_nRefs;
    if (left == 0) DeleteThis();
    return left;
}

void CTextLayout::GetSize(double out[2]) {
    out[0] = m_size[0];
    out[1] = m_size[1];
}

int32_t CTextLayout::nGetRunCount() {
    int32_t count = 0;
    for (CTextLine& line : m_lines)
        count += line.nGetRunCount();
    return count;
}

// The index runs on through the lines: with lines of 3 and 2 runs, index 4 becomes 4 - 3 = 1 on
// the second line.
CPlacedRun* CTextLayout::pGetRun(int32_t index) {
    if (index < 0) return nullptr;
    for (CTextLine& line : m_lines) {
        if (index < line.nGetRunCount()) return line.pGetRun(index);
        index -= line.nGetRunCount();
    }
    return nullptr;
}

CDrawFont* CTextLayout::pGetFont() {
    if (m_pFont) m_pFont->AddRef();
    return m_pFont;
}

void CTextLayout::GetText(CXString& out) {
    out = m_text;
}

// Counts whole runs only: the run that the point falls in adds nothing.
int32_t CTextLayout::nHitTest(const double point[2], int32_t anchorCode) {
    CFontDesc desc;
    if (m_pFont) m_pFont->GetDesc(&desc);
    return nCountCharsBefore(point, false, anchorCode, desc.dLetterSpacing);
}

void CTextLayout::GetLineSize(double out[2], int32_t line) {
    CTextLine* text = pGetLine(line);
    out[0] = text ? text->m_dWidth : 0.0;
    out[1] = text ? text->m_dHeight : 0.0;
}

// The x is that of the first run, so indent and alignment are included; a line without runs
// answers 0 for x but still its own y.
void CTextLayout::GetLineOrigin(double out[2], int32_t line) {
    CTextLine* text = pGetLine(line);
    CPlacedRun* first = text ? text->pGetRun(0) : nullptr;
    out[0] = first ? first->pGetPosition()->x : 0.0;
    out[1] = text ? text->m_dY : 0.0;
}

CTextLine* CTextLayout::pGetLine(int32_t line) {
    if (line < 0 || line >= nGetLineCount()) return nullptr;
    return &m_lines[static_cast<size_t>(line)];
}

void CTextLayout::Reset() {
    m_lines.clear();
    m_size[0] = m_size[1] = 0.0;
    m_items.clear();
}

void CTextLayout::Build(IDrawContext* context, const WCHAR* text, int32_t length, CDrawFont* font,
                        const CTextFormat* format, const double* maxSize, int32_t flags) {
    // Borrowed for the length of the build and set back to null at the end; no reference is taken.
    m_pContext = context;
    Reset();
    CFontDesc desc;
    if (font) {
        font->GetDesc(&desc);
        font->AddRef();
        m_pFont = font;
        // The runs are created with a copy of the font that has neither underline nor strike-out,
        // while m_pFont keeps both for callers of pGetFont.
        if (desc.nUnderline || desc.nStrikeOut) {
            CFontDesc plain = desc;
            plain.nUnderline = 0;
            plain.nStrikeOut = 0;
            m_pDrawingFont = font->pClone();
            if (m_pDrawingFont) m_pDrawingFont->SetDesc(&plain);
        }
        // Also reached when cloning failed. Either way m_pDrawingFont holds a reference of its
        // own, which the destructor releases separately from that of m_pFont.
        if (!m_pDrawingFont) {
            font->AddRef();
            m_pDrawingFont = font;
        }
    }
    m_dDescScale = desc.dScale;
    // The surface comes with a reference, given back at the end of the build, so no early return
    // may be added in between.
    IDrawSurface* surface = context ? context->pGetSurface() : nullptr;
    if (m_pFont) m_pFont->GetMetrics(&m_metrics, surface, 1);

    PrepareText(text, length, format);
    SplitTextIntoRuns();
    if (format && format->nGetRightToLeft()) ReorderRightToLeft();
    BuildLines(format, maxSize, flags, surface);

    // The first placement serves as a measurement. If 12 of 20 characters fit, excess is 8; the
    // end mode then keeps 20 - 11 = 9 characters and adds three dots, 12 in all.
    if (format && maxSize && format->nGetEllipsis() != 0) {
        const int32_t mode = format->nGetEllipsis();
        const bool partial = mode == CTextFormat::kEllipsisEnd || mode == CTextFormat::kEllipsisCut;
        const int32_t fits = nCountCharsBefore(maxSize, partial, 0, desc.dLetterSpacing);
        const int32_t excess = m_text.nGetLength() - fits;
        if (excess > 0) {
            Reset();
            // Starts again from the caller's text, since right-to-left reordering may have
            // overwritten m_text in display order and the shortening has to cut in reading order.
            PrepareText(text, length, format);
            ShortenForEllipsis(format, excess, m_text);
            SplitTextIntoRuns();
            if (format->nGetRightToLeft()) ReorderRightToLeft();
            // Bit 0 is cleared because Reset leaves the fit scale alone and the first pass has
            // already computed it.
            BuildLines(format, maxSize, flags & ~1, surface);
        }
    }
    // Runs are reversed only now: nCountCharsBefore relies on character indices that grow from
    // left to right.
    if (format && format->nGetRightToLeft())
        for (CTextLine& line : m_lines)
            line.ReverseRuns();
    AlignLines(format, maxSize);
    m_items.clear();
    if (surface) surface->Release();
    m_pContext = nullptr;
}

// "&&" stands for "&" and any other "&" marks a mnemonic: one pass, so texts holding any
// placeholder-like sequence keep it.
void CTextLayout::PrepareText(const WCHAR* text, int32_t length, const CTextFormat* format) {
    m_text.Empty();
    if (text) m_text.nAssignN(text, length);
    const int32_t n = m_text.nGetLength();
    std::u16string prepared;
    prepared.reserve(static_cast<size_t>(n));
    // Without a format the ampersands stay as they are.
    const bool prefixes = format && bPrefixProcessing(format);
    m_bHadCarriageReturns = false;
    const WCHAR* p = m_text.pGetText();
    for (int32_t i = 0; i < n; ++i) {
        // "a&&b&c" becomes "a&bc". Skipping the second "&" of a pair keeps it from being read as a
        // mnemonic mark; a single "&" at the end is dropped as well.
        if (prefixes && p[i] == u'&') {
            if (i + 1 < n && p[i + 1] == u'&') {
                prepared.push_back(u'&');
                ++i;
            }
            continue;
        }
        // Carriage returns are dropped but remembered for the whole text, so that each newline can
        // later count as two characters.
        if (p[i] == u'\r') {
            m_bHadCarriageReturns = true;
            continue;
        }
        prepared.push_back(p[i]);
    }
    // The pass only leaves characters out, so an equal length means an unchanged text and the copy
    // can be skipped.
    if (static_cast<int32_t>(prepared.size()) != n) {
        m_text.Empty();
        if (!prepared.empty())
            m_text.nAssignN(prepared.data(), static_cast<int32_t>(prepared.size()));
    }
}

// Cuts the text at separators and at changes of script. "ab c" gives text (0, 2), a blank and text
// (3, 1). Without a script service every code is -1 and only the separators cut.
void CTextLayout::SplitTextIntoRuns() {
    m_items.clear();
    const STLayoutUnicode unicode = UnicodeServices();
    const WCHAR* p = m_text.pGetText();
    const int32_t n = m_text.nGetLength();
    int32_t s = -1;
    int32_t start = 0;
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const WCHAR c = p[i];
        int32_t k = unicode.nGetScriptCode ? unicode.nGetScriptCode(nCodePointAt(p, n, i)) : -1;
        // A character of script 0 joins the item it stands in, so codes 5, 5, 0 stay together. At
        // the start of an item there is nothing to join, and 0 becomes the item's own script.
        if (k == 0 && s != -1) k = s;
        if (s == -1) s = k;
        const bool separator = c == u' ' || c == u'\t' || c == u'\n';
        if (k != s || separator) {
            if (count > 0) m_items.push_back({0, start, count});
            start = i;
            s = k;
            count = 0;
        }
        if (separator) {
            // A separator item carries its kind alone; its place in the text is followed by the
            // cursor's character index.
            m_items.push_back({c == u' ' ? 1 : (c == u'\t' ? 2 : 3), 0, 0});
            start = i + 1;
            s = -1;
        } else {
            ++count;
        }
    }
    if (count > 0) m_items.push_back({0, start, count});
}

// The reordered item overwrites its own characters only: a longer answer is cut to the
// item's length, a shorter one padded with blanks.
void CTextLayout::ReorderRightToLeft() {
    const STLayoutUnicode unicode = UnicodeServices();
    if (!unicode.bReorderText) return;
    // The characters are written straight into the buffer of m_text, so the string must own it
    // alone; if that fails the text keeps its order.
    if (m_text.nMakePrivate() != kStringOk) return;
    WCHAR* data = m_text.pGetData();
    for (STTextItem& item : m_items) {
        if (item.nKind != 0 || !data) continue;
        CXString out;
        if (!unicode.bReorderText(data + item.nStart, item.nLength, out)) continue;
        // Fixing the length keeps the start and length of the other items valid.
        out.nSetLengthPadded(item.nLength);
        const WCHAR* r = out.pGetText();
        for (int32_t i = 0; i < item.nLength; ++i) {
            WCHAR c = r[i];
            // Parentheses are exchanged so that they still enclose the text once its order is
            // reversed: an answer of ")ba(" is stored as "(ba)".
            if (c == u'(')
                c = u')';
            else if (c == u')')
                c = u'(';
            data[item.nStart + i] = c;
        }
    }
}

// Needs m_metrics and m_pDrawingFont, and runs before any item is placed. Without a context the
// measured widths are 0.
void CTextLayout::MeasureBlankAndTab(const CTextFormat* format) {
    auto measure = [this](const WCHAR* text) {
        ITextRun* run =
            m_pContext ? m_pContext->pCreateTextRun(m_pDrawingFont, text, 1, 0) : nullptr;
        const double width = dRunWidth(run);
        if (run) run->Release();
        return width;
    };
    m_dBlankWidth = measure(u" ");
    double average = m_metrics.dAverageWidth;
    if (average <= 0.0) average = measure(u"x");
    const int32_t tabLength = format ? format->nGetTabLength() : -1;
    // A tab length of -1 stands for 8 average characters: an average width of 6 gives tabs of 48.
    m_dTabWidth = (tabLength == -1 ? 8.0 : tabLength) * average;
}

// A font that fills no metrics keeps the scale at 1.
void CTextLayout::ComputeFitScale(IDrawSurface* surface) {
    // Compares the font's height with the height it would have unscaled, and keeps a ratio of at
    // most 1 for the line spacing. All measuring is done on a clone, so the layout's font keeps
    // its scale.
    if (!m_pFont || m_metrics.dHeight <= 0.0) return;
    const double s = m_pFont->dGetDpiScale() * m_pFont->dGetFontScale();
    CDrawFont* clone = m_pFont->pClone();
    if (!clone) return;
    STFontMetrics metrics;
    if (s == 1.0) {
        ISurfaceDc* side = surface ? surface->pGetDcSide() : nullptr;
        HDC dc = side ? side->hGetDC() : nullptr;
        if (dc) {
            SIZE viewport{}, window{};
            GetViewportExtEx(dc, &viewport);
            GetWindowExtEx(dc, &window);
            // With differing extents the viewport is set equal to the window for one measurement,
            // which takes the mapping's scaling out. The old extents must be back before the DC is
            // released.
            if (viewport.cy != window.cy) {
                SetViewportExtEx(dc, window.cx, window.cy, nullptr);
                clone->GetMetrics(&metrics, surface, 1);
                SetViewportExtEx(dc, viewport.cx, viewport.cy, nullptr);
                m_dFitScale = std::min(1.0, metrics.dHeight / m_metrics.dHeight);
            }
            side->ReleaseDC(dc);
        }
    } else {
        clone->SetFontScale(1.0);
        clone->GetMetrics(&metrics, surface, 1);
        // With s = 2, an unscaled height of 15 and a real height of 32 the scale is 15 * 2 / 32 =
        // 0.9375.
        m_dFitScale = std::min(1.0, metrics.dHeight * s / m_metrics.dHeight);
    }
    clone->Release();
}

void CTextLayout::BuildLines(const CTextFormat* format, const double* maxSize, int32_t flags,
                             IDrawSurface* surface) {
    if (flags & 1) ComputeFitScale(surface);
    MeasureBlankAndTab(format);
    // One line exists from the start, even for an empty text, so the later calls to back() have a
    // line to answer.
    m_lines.emplace_back(m_metrics.dHeight, 0.0);
    STLayoutCursor cursor;
    cursor.bHadCarriageReturns = m_bHadCarriageReturns;
    cursor.dLineHeight = m_metrics.dHeight;
    // A false answer means that the height is used up; the remaining items are dropped.
    for (const STTextItem& item : m_items)
        if (!bPlaceItem(cursor, item, format, maxSize)) break;
    // The last line is not ended by bStartNewLine, so the separators after its last run are added
    // here, and its width grows by a blank's width for each extra.
    CTextLine& line = cursor.rLine(*this);
    line.m_nExtra += cursor.nExtra;
    line.m_dWidth += line.m_nExtra * m_dBlankWidth;
    double width = 0.0;
    for (const CTextLine& each : m_lines)
        width = std::max(width, each.m_dWidth);
    m_size[0] = width;
    // Lines are stacked downwards, so the bottom of the last one is the height of the whole text.
    m_size[1] = m_lines.back().m_dY + m_lines.back().m_dHeight;
}

// Leading blanks already advanced x once when they were placed; closing them advances it
// again.
void CTextLayout::CloseLeadingBlanks(STLayoutCursor& cursor) {
    // Acts once per layout. Two leading blanks of width 5 leave x at 10 when placed and at 20
    // after this call. The width added to the line lasts only until a run is added, as AddRun sets
    // it anew.
    if (cursor.bLeadingClosed) return;
    CTextLine& line = cursor.rLine(*this);
    line.m_nExtra += cursor.nPending;
    line.m_dWidth += line.m_nExtra * m_dBlankWidth;
    cursor.dX += cursor.nPending * m_dBlankWidth;
    cursor.nPending = 0;
    cursor.bLeadingClosed = true;
}

double CTextLayout::dTabPosition(double x, const CTextFormat* format) const {
    // Without tab stops in use a tab is a plain advance by one tab width.
    if (!format || !bTabStopsInUse(format) || m_dTabWidth <= 0.0) return x + m_dTabWidth;
    const int32_t count = format->nGetTabStopCount();
    const int32_t* stops = format->pGetTabStops();
    // With tab expansion but no stops the position goes up to a multiple of the tab width: x = 50
    // with tabs of 48 gives 96.
    if (count <= 0 || !stops) return std::ceil(x / m_dTabWidth) * m_dTabWidth;
    for (int32_t i = 0; i < count; ++i)
        if (stops[i] > x) return stops[i] + m_dTabWidth;
    return x + m_dTabWidth;
}

// Advances the cursor over one item and adds its run, if it has one. False means that no further
// line fits, which ends the placement.
bool CTextLayout::bPlaceItem(STLayoutCursor& cursor, const STTextItem& item,
                             const CTextFormat* format, const double* maxSize) {
    const bool newlineBreaks = format && format->nGetMultiLine();
    // Wrapping depends on the multi-line setting too: without it newlines do not break and the
    // width limit has no effect here.
    const bool wrapping = newlineBreaks && format->nGetWordWrap() && maxSize && maxSize[0] > 0.0;
    switch (item.nKind) {
        case 1:
            cursor.dX += m_dBlankWidth;
            ++cursor.nCharIndex;
            if (cursor.bLeadingClosed)
                ++cursor.nExtra;
            else
                ++cursor.nPending;
            return true;
        case 2:
            CloseLeadingBlanks(cursor);
            cursor.dX = dTabPosition(cursor.dX, format);
            ++cursor.nCharIndex;
            ++cursor.nExtra;
            return true;
        case 3:
            // The count has to be raised before the line is ended, so that the newline belongs to
            // the line it closes.
            cursor.nExtra += cursor.bHadCarriageReturns ? 2 : 1;
            CloseLeadingBlanks(cursor);
            if (newlineBreaks) {
                if (!bStartNewLine(cursor, maxSize)) return false;
            } else {
                // In a single-line format a newline shows as a gap of one blank.
                cursor.dX += m_dBlankWidth;
            }
            ++cursor.nCharIndex;
            return true;
        default:
            break;
    }
    CloseLeadingBlanks(cursor);
    if (!m_pContext) return true;
    const WCHAR* start = m_text.pGetText() + item.nStart;
    ITextRun* run = m_pContext->pCreateTextRun(m_pDrawingFont, start, item.nLength, 0);
    const double w = dRunWidth(run);
    // Adds a piece of the item at the cursor. The line takes its own reference, so the one from
    // creation is released here.
    auto addPart = [&](const WCHAR* text, int32_t length) {
        ITextRun* part = m_pContext->pCreateTextRun(m_pDrawingFont, text, length, 0);
        if (!part) return;
        cursor.rLine(*this).AddRun(cursor.nCharIndex, part, cursor.dX);
        cursor.dX += dRunWidth(part);
        cursor.nCharIndex += part->nGetLength();
        part->Release();
    };
    // An item that is too wide moves whole to the next line, unless it already stands at the start
    // of one; then it is split, since a new line would offer no more room.
    if (wrapping && cursor.dX + w > maxSize[0]) {
        int32_t fit = 0;
        if (cursor.bAtLineStart && run) {
            // Bounded by the item: a run may answer a caret past its end without failing.
            while (fit < item.nLength && run->CharToX(fit) + cursor.dX <= maxSize[0])
                ++fit;
            if (fit > 0) addPart(start, fit);
        }
        // The item's run is owned by this method until it is released, so each way out has to
        // release it.
        if (!bStartNewLine(cursor, maxSize)) {
            if (run) run->Release();
            return false;
        }
        // The first part is already on the previous line. The rest becomes a run of its own, and
        // the run of the whole item served only for measuring.
        if (fit > 0) {
            if (fit < item.nLength) addPart(start + fit, item.nLength - fit);
            if (run) run->Release();
            return true;
        }
    }
    // Separators between two runs of a line are covered by the runs' character indices; leaving
    // them in nExtra would count them twice.
    cursor.nExtra = 0;
    if (run) {
        cursor.rLine(*this).AddRun(cursor.nCharIndex, run, cursor.dX);
        cursor.dX += w;
        cursor.nCharIndex += run->nGetLength();
        run->Release();
    }
    cursor.bAtLineStart = false;
    return true;
}

bool CTextLayout::bStartNewLine(STLayoutCursor& cursor, const double* maxSize) {
    CTextLine& line = cursor.rLine(*this);
    // The spacing uses the tallest run of the line, reduced by the fit scale. A height of 20 at y
    // = 0 with both scales at 1 puts the next line at 20.
    const double y = line.m_dHeight * m_dFitScale * m_dDescScale + line.m_dY;
    // Only the ascent has to fit. With an ascent of 16 and y = 20, a height limit of 35 refuses
    // the line because 36 is needed; a limit of 0 or none at all refuses nothing.
    if (maxSize && maxSize[1] > 0.0 && maxSize[1] < m_metrics.dAscent + y) return false;
    // Must come before emplace_back, which may move the lines and leave the reference dangling.
    line.m_nExtra += cursor.nExtra;
    m_lines.emplace_back(cursor.dLineHeight, y);
    cursor.nExtra = 0;
    cursor.dX = 0.0;
    cursor.bAtLineStart = true;
    return true;
}

// A line without runs still counts its extra characters, so blank lines keep their line
// feeds.
int32_t CTextLayout::nCountCharsBefore(const double point[2], bool partialRuns, int32_t anchorCode,
                                       double letterSpacing) {
    const CDblPoint oy =
        AlignBoxToAnchor(CDblPoint{0.0, 0.0}, &m_metrics.dAscent, point[0], point[1], anchorCode);
    int32_t count = 0;
    for (CTextLine& line : m_lines) {
        // Lines are in order of y, so the first one that starts below the point ends the count.
        if (line.m_dY + oy.y > point[1]) break;
        const int32_t runs = line.nGetRunCount();
        // The point lies right of the line, so all of it counts. Runs at index 0 (length 5) and 6
        // (length 3) give 6 + 3 - 0 = 9, including the blank between them.
        if (point[0] >= line.m_dWidth) {
            count += line.m_nExtra;
            if (runs > 0) {
                CPlacedRun* first = line.pGetRun(0);
                CPlacedRun* last = line.pGetRun(runs - 1);
                count += last->nGetCharIndex() + last->nGetLength() - first->nGetCharIndex();
            }
            continue;
        }
        // The index just past the last character counted; the difference to the next run's index
        // adds the separators in between. The same two runs give 5, then 6 - 5 + 3 = 4.
        int32_t e = runs > 0 ? line.pGetRun(0)->nGetCharIndex() : 0;
        for (int32_t r = 0; r < runs; ++r) {
            CPlacedRun* placed = line.pGetRun(r);
            const double dx = point[0] - placed->pGetPosition()->x;
            ITextRun* run = placed->pPeekRun();
            if (placed->dGetWidth() > dx) {
                if (partialRuns && run) {
                    // The letter spacing is taken off the caret, so the space behind the last
                    // character need not fit. With carets 10, 20, 30, a spacing of 2 and dx = 18,
                    // the tests 8 and 18 pass and 28 fails: two characters count.
                    const int32_t length = run->nGetLength();
                    for (int32_t k = 1; k < length && run->CharToX(k) - letterSpacing <= dx; ++k)
                        ++count;
                }
                break;
            }
            count += placed->nGetCharIndex() - e + placed->nGetLength();
            e = placed->nGetCharIndex() + placed->nGetLength();
        }
    }
    return count;
}

void CTextLayout::AlignLines(const CTextFormat* format, const double* maxSize) {
    if (!format) return;
    // Without a width limit the lines are aligned within the widest of them.
    const double w = maxSize && maxSize[0] > 0.0 ? maxSize[0] : m_size[0];
    const int32_t horizontal = format->nGetHorizontalAlign();
    for (CTextLine& line : m_lines) {
        const double d = w - line.m_dWidth;
        if (d <= 0.0) continue;
        if (horizontal == 1)
            line.Shift(d / 2.0, 0.0);
        else if (horizontal == 2)
            line.Shift(d, 0.0);
        else if (horizontal == 3)
            line.Justify(d);
    }
    const double h = maxSize && maxSize[1] > 0.0 ? maxSize[1] : m_size[1];
    // The room left is taken from the height of the whole text, so all lines move by the same
    // amount and keep their spacing.
    const double d = h - m_size[1];
    if (d <= 0.0) return;
    const int32_t vertical = format->nGetVerticalAlign();
    for (CTextLine& line : m_lines) {
        if (vertical == 1)
            line.Shift(0.0, d / 2.0);
        else if (vertical == 2)
            line.Shift(0.0, d);
    }
}

void ShortenForEllipsis(const CTextFormat* format, int32_t excess, CXString& text) {
    if (!format) return;
    const int32_t mode = format->nGetEllipsis();
    const int32_t n = text.nGetLength();
    // Three more characters go to make room for the dots, except in the cut mode, which adds none.
    const int32_t need = mode == CTextFormat::kEllipsisCut ? excess : excess + 3;
    // A text too short to give up that many characters is left unchanged.
    if (n < need) return;
    const int32_t keep = n - need;
    switch (mode) {
        case CTextFormat::kEllipsisPath:
            // The replaced part lies in the middle: 20 characters with an excess of 5 give need 8
            // and keep 12, so it starts at index 6 and leaves 6 characters at either end.
            text.ReplaceWithEllipsis(keep / 2, need);
            return;
        case CTextFormat::kEllipsisEnd:
            text.Truncate(keep);
            text.nAppend(u"...");
            return;
        case CTextFormat::kEllipsisWord: {
            // Cut to length first, then back to the last blank: "open the fi" becomes "open
            // the...". A tab is looked for only if there is no blank, and a newline only if there
            // is neither; with none of them the cut stays within the word.
            text.Truncate(keep);
            int32_t at = text.nReverseFind(u" ");
            if (at < 0) at = text.nReverseFind(u"\t");
            if (at < 0) at = text.nReverseFind(u"\n");
            if (at >= 0) text.Truncate(at);
            text.nAppend(u"...");
            return;
        }
        case CTextFormat::kEllipsisCut:
            text.Truncate(keep);
            return;
        default:
            return;
    }
}
