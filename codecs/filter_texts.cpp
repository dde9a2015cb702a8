/*
 * Builds a list of message texts, looked up by id in a fixed order, with line breaks inside each
 * text stripped so that only the separators break lines.
 */
#include "codecs/filter_texts.h"

#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/xstring.h"

const int32_t gFilterTextIds[kFilterTextCount] = {885, 25022, 25021, 25023, 308,   1390, 310,
                                                  312, 25945, 25024, 1008,  25043, 1010, 5642};

void AppendOnOneLine(CXString& out, const CXString& text) {
    const WCHAR* p = text.pGetText();
    if (p == nullptr) return;
    const WCHAR* runStart = p;
    // Copies whole runs between breaks: "a\r\nb" gives "ab", the empty run between CR and LF being
    // skipped.
    for (;; ++p) {
        if (*p == u'\r' || *p == u'\n' || *p == 0) {
            if (p > runStart) out.nAppendN(runStart, static_cast<int32_t>(p - runStart));
            if (*p == 0) break;
            runStart = p + 1;
        }
    }
}

void FormatFilterTexts(CXString& out) {
    out = static_cast<LPCWSTR>(nullptr);
    for (int32_t i = 0; i < kFilterTextCount; ++i) {
        // Written before the lookup, so a text that isn't found leaves an empty line.
        if (i != 0) out.AppendStrings(1, u"\r\n");
        CXString text;
        if (!bGetMessageFrom(gModuleDef, nullptr, gFilterTextIds[i], text)) continue;
        // One line per format: the text's own line breaks go.
        AppendOnOneLine(out, text);
    }
}
