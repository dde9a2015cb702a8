/*
 * Lays out and draws justified text, and shortens text until it fits. DrawWrappedText hands a
 * private copy of the format to CWordWrapBreaker, whose Init must run before BreakIntoLines: the
 * first cuts the text into measured words, the second gives them positions relative to the
 * rectangle's corner. The words are then drawn one by one. FitWithEllipsis takes a separate path:
 * it measures candidates made by Shorten, removing one more character on each round until nothing
 * is cut off or too little fits.
 */
#include "draw/gdi/context_text_helper.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw_context.h"
#include "draw/model/rects.h"
#include "draw/model/text_format.h"
#include "foundation/xstring.h"

namespace {

constexpr WCHAR kNoBreakSpace = 0x00A0;

bool bIsSeparator(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A copy of a size-versioned format: only the bytes the record has, so that a short record
// from another module keeps the defaults of the fields it lacks.
CTextFormat CopyFormat(const CTextFormat* format) {
    CTextFormat copy(0, 0);
    if (format == nullptr) return copy;
    const size_t size =
        std::min<size_t>(format->nSize > 0 ? size_t(format->nSize) : 0, sizeof(CTextFormat));
    std::memcpy(static_cast<void*>(&copy), format, size);
    copy.nSize = format->nSize;
    return copy;
}

// x and y are relative to the rectangle, lineBreaks counts the line feeds before the word, offset
// indexes m_buffer rather than the caller's text, and a lineHeight of -1 means not yet measured.
struct STWrapWord {
    std::u16string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t lineHeight = -1;
    int32_t lineBreaks = 0;
    int32_t offset = 0;
};

class CWordWrapBreaker {
public:
    CWordWrapBreaker(IDrawContext* context, CDrawFont* font, const CTextFormat* format,
                     int32_t maxWidth, int32_t maxHeight)
        : m_pContext(context),
          m_pFont(font),
          m_pFormat(format),
          m_nMaxWidth(maxWidth),
          m_nMaxHeight(maxHeight) {}

    SIZE Measure(const std::u16string& text) const {
        const CIntRect box{0, 0, 10000, 10000};
        SIZE size{0, 0};
        m_pContext->MeasureTextEx(m_pFont, m_pFormat, &box, text.c_str(), &size, nullptr);
        return size;
    }

    void Init(const WCHAR* text) {
        // Runs of blanks keep their width: every blank after the first becomes a no-break
        // space, a letter of the next word. Words wider than the line are cut into pieces.
        bool previousBlank = false;
        bool inWord = false;
        size_t wordStart = 0;
        for (const WCHAR* p = text; *p != 0; ++p) {
            WCHAR c = *p;
            const bool blank = c == u' ';
            if (blank && previousBlank) c = kNoBreakSpace;
            previousBlank = blank;
            if (bIsSeparator(c)) {
                m_buffer.push_back(c);
                inWord = false;
                continue;
            }
            if (!inWord) {
                wordStart = m_buffer.size();
                inWord = true;
            }
            m_buffer.push_back(c);
            // With room for three letters, "abcd" is stored as "abc d": the last letter gives way
            // to a blank and starts the next word. A single character is not cut, however wide,
            // which is what ends the cutting.
            if (m_buffer.size() - wordStart > 1 &&
                Measure(m_buffer.substr(wordStart)).cx > m_nMaxWidth) {
                m_buffer.back() = u' ';
                m_buffer.push_back(c);
                wordStart = m_buffer.size() - 1;
            }
        }
        m_nBlankWidth = Measure(u" ").cx;
        size_t read = 0;
        while (true) {
            STWrapWord word;
            while (read < m_buffer.size() && bIsSeparator(m_buffer[read])) {
                // Carriage returns are skipped without counting, so CR LF is one break. Breaks
                // after the last word belong to no word and add no line.
                if (m_buffer[read] == u'\n') ++word.lineBreaks;
                ++read;
            }
            if (read >= m_buffer.size()) break;
            const size_t start = read;
            while (read < m_buffer.size() && !bIsSeparator(m_buffer[read]))
                ++read;
            word.text = m_buffer.substr(start, read - start);
            word.offset = static_cast<int32_t>(start);
            word.width = Measure(word.text).cx;
            m_words.push_back(std::move(word));
        }
    }

    void BreakIntoLines() {
        int32_t x = 0;
        int32_t line = 0;
        const int32_t fill = m_nMaxWidth * 80 / 100;
        const int32_t count = static_cast<int32_t>(m_words.size());
        for (int32_t i = 0; i < count; ++i) {
            STWrapWord& word = m_words[size_t(i)];
            if (word.lineBreaks > 0) {
                if (i > 0 && m_words[size_t(i - 1)].x != 0 && x > fill) JustifyLine(i - 1, x);
                // x is 0 after a word that filled its line and already moved line on, so one of
                // the breaks has been used.
                line += word.lineBreaks - (x == 0 ? 1 : 0);
                x = 0;
            }
            PlaceWord(i, x, line);
            const int32_t end = x + word.width;
            // The word moves down a line, and the line it leaves is justified whatever its fill,
            // as the 80 % test is for lines ended by a break or by the text's end.
            if (end > m_nMaxWidth) {
                PlaceWord(i, 0, line + 1);
                // A first word has no line before it to justify.
                if (i > 0) JustifyLine(i - 1, x);
                ++line;
                x = word.width + m_nBlankWidth;
            } else {
                x = end + m_nBlankWidth;
                // No room is left for another word. With a width of 100, a blank of 5 and a word
                // ending at 97, x is 102: the word shifts by 3 to touch the right edge and the
                // next one starts a new line.
                if (x >= m_nMaxWidth) {
                    if (word.x != 0) word.x = m_nMaxWidth - word.width;
                    ++line;
                    x = 0;
                }
            }
        }
        if (count > 0 && m_words.back().x != 0 && x > fill) {
            JustifyLine(count - 1, x);
            ++line;
        }
        m_nLineCount = line;
    }

    const std::vector<STWrapWord>& Words() const { return m_words; }

private:
    void PlaceWord(int32_t i, int32_t x, int32_t line) {
        STWrapWord& word = m_words[size_t(i)];
        word.x = x;
        int32_t y = 0;
        for (int32_t n = 0; n < line; ++n)
            y += nLineHeight(n);
        word.y = y;
        if (word.lineHeight == -1) word.lineHeight = nLineHeight(line);
    }

    // Lines are counted by line feeds only: a line made by wrapping takes the height of the
    // line-feed line of the same number.
    int32_t nLineHeight(int32_t n) {
        if (n < static_cast<int32_t>(m_lineHeights.size()) && m_lineHeights[size_t(n)] != -1)
            return m_lineHeights[size_t(n)];
        std::u16string joined;
        int32_t sum = 0;
        for (const STWrapWord& word : m_words) {
            sum += word.lineBreaks;
            if (sum == n) joined += word.text;
        }
        if (joined.empty()) joined = u"\r\n";
        const int32_t height = Measure(joined).cy;
        if (n >= static_cast<int32_t>(m_lineHeights.size()))
            m_lineHeights.resize(size_t(n) + 1, -1);
        m_lineHeights[size_t(n)] = height;
        return height;
    }

    void JustifyLine(int32_t j, int32_t x) {
        const int32_t top = m_words[size_t(j)].y;
        int32_t first = j;
        while (first > 0 && m_words[size_t(first - 1)].y == top)
            --first;
        const int32_t k = j - first + 1;
        if (k < 2) return;
        // x includes the blank after the last word, which is added back here. With a width of 100,
        // a blank of 5, x at 92 and four words, 13 units are spread over three gaps: per is 4, rem
        // is 1, and the words move by 0, 5, 9 and 13.
        const int32_t free = m_nMaxWidth + m_nBlankWidth - x;
        const int32_t per = free / (k - 1);
        const int32_t rem = free % (k - 1);
        for (int32_t t = 0; t < k; ++t)
            m_words[size_t(first + t)].x += t * per + std::min(t, rem);
    }

    IDrawContext* m_pContext;
    CDrawFont* m_pFont;
    const CTextFormat* m_pFormat;
    int32_t m_nMaxWidth;
    [[maybe_unused]] int32_t m_nMaxHeight;
    int32_t m_nBlankWidth = 0;
    int32_t m_nLineCount = 0;
    std::u16string m_buffer;
    std::vector<STWrapWord> m_words;
    std::vector<int32_t> m_lineHeights;
};

int32_t nLength(const WCHAR* text) {
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

}  // namespace

CContextTextHelper::CContextTextHelper(IDrawContext* context) : m_pContext(context) {
    if (m_pContext != nullptr) m_pContext->AddRef();
}

CContextTextHelper::~CContextTextHelper() {
    if (m_pContext != nullptr) m_pContext->Release();
}

void CContextTextHelper::DrawWrappedText(CDrawFont* font, const CTextFormat* format,
                                         const WCHAR* text, int32_t x, int32_t y, int32_t width,
                                         int32_t height) {
    if (m_pContext == nullptr) return;
    CTextFormat copy = CopyFormat(format);
    // Words are drawn in boxes as wide as the whole rectangle, so centring or right alignment
    // would push them away from their computed x.
    copy.nHorizontalAlign = 0;
    if (text == nullptr || *text == 0 || width <= 0) return;
    CWordWrapBreaker breaker(m_pContext, font, &copy, width, height);
    breaker.Init(text);
    breaker.BreakIntoLines();
    const std::vector<STWrapWord>& words = breaker.Words();
    const int32_t total = words.empty() ? 0 : words.back().y + words.back().lineHeight;
    int32_t top = y;
    // For a height of 100 and a total of 40, centring adds 30 and bottom alignment 60. Text taller
    // than the rectangle gives a negative shift and starts above it.
    if (copy.nGetVerticalAlign() == 1) top += (height - total) / 2;
    if (copy.nGetVerticalAlign() == 2) top += height - total;
    for (const STWrapWord& word : words) {
        const CIntRect box{x + word.x, top + word.y, width, height};
        m_pContext->DrawTextInRectLegacy(font, &copy, word.text.c_str(), &box);
    }
}

void CContextTextHelper::Shorten(CXString& out, const WCHAR* text, int32_t cut, int32_t mode) {
    const int32_t n = nLength(text);
    std::u16string result;
    if (n - cut <= 3) {
        result = u"...";
    } else if (mode == CTextFormat::kEllipsisEnd) {
        result.assign(text, size_t(n - cut));
        result += u"...";
    } else {
        // The first keep characters and the text from keep + cut on survive. The first loop looks
        // for a backslash from the middle towards the start, the second towards the end. With
        // "C:\folder\name.txt" and a cut of 4, h is 9, where a backslash stands; keep is 5 and the
        // result is "C:\fo...\name.txt".
        const int32_t h = (n + 1) / 2;
        auto backslashAt = [&](int32_t p) { return p >= 0 && p < n && text[p] == u'\\'; };
        int32_t keep = -1;
        if (std::u16string_view(text, size_t(n)).find(u'\\') != std::u16string_view::npos) {
            for (int32_t f = h - cut; f > 2; --f) {
                if (f + cut > 3 && backslashAt(f + cut)) {
                    keep = f;
                    break;
                }
            }
            if (keep < 0) {
                for (int32_t f = std::max(h - cut, 3); f + cut < n - 3; ++f) {
                    if (backslashAt(f + cut)) {
                        keep = f;
                        break;
                    }
                }
            }
        }
        // Without a usable backslash the cut is roughly centred: "abcdefghij" and a cut of 4 give
        // keep 2 and "ab...ghij".
        if (keep < 0) keep = cut / 2 >= h ? 0 : h - cut / 2 - 1;
        result.assign(text, size_t(keep));
        result += u"...";
        if (keep + cut < n) result.append(text + keep + cut);
    }
    out = reinterpret_cast<const WCHAR*>(result.c_str());
}

void CContextTextHelper::FitWithEllipsis(CXString& out, CDrawFont* font, const CTextFormat* format,
                                         const CIntRect* rect, const WCHAR* text) {
    out.Empty();
    if (text == nullptr || *text == 0 || m_pContext == nullptr || rect == nullptr) return;
    CTextFormat copy = CopyFormat(format);
    const int32_t mode = copy.nGetEllipsis();
    const bool multiLine = copy.nGetMultiLine() != 0;
    // The candidates carry their own dots, so the measuring must not shorten them again.
    copy.nEllipsis = 0;
    // total is the count measured in a box of the candidate's own size, fit the count in the
    // caller's rectangle; equal counts mean that nothing is cut off.
    auto measure = [&](const WCHAR* candidate, int32_t* total, int32_t* fit) {
        SIZE size{0, 0};
        m_pContext->MeasureTextEx(font, &copy, rect, candidate, &size, nullptr);
        const CIntRect own{rect->x, rect->y, size.cx, size.cy};
        *total = 0;
        m_pContext->MeasureTextEx(font, &copy, &own, candidate, &size, total);
        CTextFormat lines = copy;
        lines.nMultiLine = 1;
        const CIntRect box{rect->x, rect->y, rect->width, multiLine ? rect->height : 0};
        *fit = 0;
        m_pContext->MeasureTextEx(font, &lines, &box, candidate, &size, fit);
    };
    CXString work = text;
    int32_t total = 0;
    int32_t fit = 0;
    measure(work.pGetText(), &total, &fit);
    for (int32_t cut = 0; fit > 3 && fit < total;) {
        ++cut;
        // Shortens the original text with a growing cut, not the previous candidate, which already
        // holds dots.
        Shorten(work, text, cut, mode);
        measure(work.pGetText(), &total, &fit);
    }
    if (fit == total || fit > total) {
        out = work;
    } else if (fit == 3) {
        out = u"...";
    }
}
