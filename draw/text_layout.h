// CTextLayout: laid-out, multi-line text in one font, built from the context's text runs.
// The layout never draws; it holds positions the context adds to an anchor point. Other
// modules reach layouts, lines and placed runs by slot, so the operations keep their order.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "draw/destructible.h"
#include "draw/draw_font.h"
#include "draw/model/dbl_point.h"
#include "foundation/xstring.h"

class CTextFormat;
class IDrawContext;
class ITextRun;

// One run on a line; holds a reference on its run.
class CPlacedRun {
public:
    CPlacedRun() = default;
    CPlacedRun(const CDblPoint& position, int32_t charIndex, ITextRun* run);
    CPlacedRun(const CPlacedRun& other);
    CPlacedRun& operator=(const CPlacedRun& other);
    virtual ~CPlacedRun();

    virtual int32_t nOne() { return 1; }
    virtual CDblPoint* pGetPosition() { return &m_position; }
    virtual ITextRun* pGetRun();  // with a reference added, or null
    virtual int32_t nGetCharIndex() { return m_nCharIndex; }
    virtual int32_t nGetLength();

    // Layout-internal access without reference traffic.
    ITextRun* pPeekRun() const { return m_pRun; }
    double dGetWidth() const;

private:
    CDblPoint m_position;
    int32_t m_nCharIndex = 0;
    ITextRun* m_pRun = nullptr;
};

class CTextLine {
public:
    CTextLine(double height, double y) : m_dHeight(height), m_dY(y) {}
    CTextLine(CTextLine&&) = default;
    CTextLine& operator=(CTextLine&&) = default;
    virtual ~CTextLine() = default;

    virtual int32_t nOne() { return 1; }
    virtual int32_t nGetRunCount() { return static_cast<int32_t>(m_runs.size()); }
    // Null outside 0 .. count-1: the list never grows on a query.
    virtual CPlacedRun* pGetRun(int32_t index);

    // Appends the run at x on this line (nothing without a run).
    void AddRun(int32_t charIndex, ITextRun* run, double x);
    // Spreads d over the gaps between the runs.
    void Justify(double d);
    void ReverseRuns();
    void Shift(double dx, double dy);

    std::vector<CPlacedRun>& rRuns() { return m_runs; }
    double m_dWidth = 0.0;
    double m_dHeight;
    double m_dY;
    int32_t m_nExtra = 0;

private:
    std::vector<CPlacedRun> m_runs;
};

class CTextLayout : public IDestructible {
public:
    // One reference, nothing laid out; Build fills it.
    CTextLayout() = default;

    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual void DeleteThis() { delete this; }
    virtual int32_t nReserved() { return 0; }
    virtual void GetSize(double out[2]);
    virtual int32_t nGetRunCount();
    virtual CPlacedRun* pGetRun(int32_t index);  // no reference added; null out of range
    virtual CDrawFont* pGetFont();               // with a reference added
    virtual void GetText(CXString& out);
    virtual int32_t nHitTest(const double point[2], int32_t anchorCode);
    virtual int32_t nGetLineCount() { return static_cast<int32_t>(m_lines.size()); }
    virtual void GetLineSize(double out[2], int32_t line);    // zeros out of range
    virtual void GetLineOrigin(double out[2], int32_t line);  // zeros out of range
    virtual CTextLine* pGetLine(int32_t line);
    virtual STFontMetrics* pGetMetrics() { return &m_metrics; }

    // Called once, right after construction. length -1: to the terminator; maxSize is
    // {width, height} or null; flags bit 0 asks for the fit scale.
    void Build(IDrawContext* context, const WCHAR* text, int32_t length, CDrawFont* font,
               const CTextFormat* format, const double* maxSize, int32_t flags);

    double dGetFitScale() const { return m_dFitScale; }
    CDrawFont* pPeekDrawingFont() const { return m_pDrawingFont; }

    ~CTextLayout() override;

private:
    struct STTextItem {
        int32_t nKind;  // 0 text, 1 blank, 2 tab, 3 newline
        int32_t nStart;
        int32_t nLength;
    };
    struct STLayoutCursor;

    void Reset();
    void PrepareText(const WCHAR* text, int32_t length, const CTextFormat* format);
    void SplitTextIntoRuns();
    void ReorderRightToLeft();
    void MeasureBlankAndTab(const CTextFormat* format);
    void ComputeFitScale(IDrawSurface* surface);
    void BuildLines(const CTextFormat* format, const double* maxSize, int32_t flags,
                    IDrawSurface* surface);
    void CloseLeadingBlanks(STLayoutCursor& cursor);
    bool bPlaceItem(STLayoutCursor& cursor, const STTextItem& item, const CTextFormat* format,
                    const double* maxSize);
    bool bStartNewLine(STLayoutCursor& cursor, const double* maxSize);
    double dTabPosition(double x, const CTextFormat* format) const;
    int32_t nCountCharsBefore(const double point[2], bool partialRuns, int32_t anchorCode,
                              double letterSpacing);
    void AlignLines(const CTextFormat* format, const double* maxSize);

    std::atomic<int32_t> m_nRefs{1};
    std::vector<CTextLine> m_lines;
    double m_size[2] = {0.0, 0.0};
    CDrawFont* m_pFont = nullptr;
    CDrawFont* m_pDrawingFont = nullptr;
    STFontMetrics m_metrics;
    CXString m_text;
    double m_dFitScale = 1.0;

    // Build state.
    IDrawContext* m_pContext = nullptr;
    std::vector<STTextItem> m_items;
    bool m_bHadCarriageReturns = false;
    double m_dBlankWidth = 0.0;
    double m_dTabWidth = 0.0;
    double m_dDescScale = 1.0;
};

// Shortens the text by excess characters in the format's ellipsis mode.
void ShortenForEllipsis(const CTextFormat* format, int32_t excess, CXString& text);

// The runtime's Unicode services the layout asks for; null functions stand for a missing
// component (every character of script -1; right-to-left items keep their characters).
struct STLayoutUnicode {
    int32_t (*nGetScriptCode)(uint32_t codePoint) = nullptr;
    // At most `length` characters in display order into out; false when it did nothing.
    bool (*bReorderText)(const WCHAR* text, int32_t length, CXString& out) = nullptr;
};
void SetLayoutUnicode(const STLayoutUnicode& services);
// The script of a code point from the registered services; -1 without them.
int32_t nGetLayoutScriptCode(uint32_t codePoint);
