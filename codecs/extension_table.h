// The extension table: file-name extensions and the image type each one names, in the order
// in which lookups compare them.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXString;

struct STExtensionEntry {
    LPCWSTR pExtension;  // with its dot
    int32_t nTypeId;
};

inline constexpr int32_t kExtensionCount = 18;
extern const STExtensionEntry gExtensionTable[kExtensionCount];

// The type of the first row whose text (with or without its dot) equals the extension,
// ignoring letter case; 0 for no match and for an empty or null text.
int32_t nTypeFromExtensionText(LPCWSTR extension);
// The output emptied, then every row's extension followed by a tab, in table order.
void FormatExtensionList(CXString& out);
