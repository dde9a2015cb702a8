// The filter texts of the image formats: the message texts of 14 ids, in the user's
// language, each on one line.
#pragma once

#include <cstdint>

class CXString;

inline constexpr int32_t kFilterTextCount = 14;
extern const int32_t gFilterTextIds[kFilterTextCount];

// The text appended without its CR and LF characters.
void AppendOnOneLine(CXString& out, const CXString& text);
// The output emptied, then each text with its CR and LF removed, separated by CR LF.
void FormatFilterTexts(CXString& out);
