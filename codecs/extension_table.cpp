/*
 * Maps file-name extensions to numeric image types by scanning one fixed table, and writes the
 * same table out as a tab-separated list.
 */
#include "codecs/extension_table.h"

#include "foundation/xstring.h"

const STExtensionEntry gExtensionTable[kExtensionCount] = {
    {u".jpeg", 2}, {u".jpg", 2},  {u".gif", 3},  {u".pcd", 4},  {u".pcx", 15},  {u".psd", 5},
    {u".tga", 6},  {u".tif", 7},  {u".png", 8},  {u".bmp", 1},  {u".ico", 9},   {u".emf", 10},
    {u".wmf", 11}, {u".cur", 13}, {u".ani", 12}, {u".icw", 16}, {u".webp", 18}, {u".pdf", 102},
};

namespace {

// Folds A to Z only; other letters must match exactly.
WCHAR nFoldCase(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

bool bEqualsIgnoringCase(LPCWSTR a, LPCWSTR b) {
    for (; *a && *b; ++a, ++b) {
        if (nFoldCase(*a) != nFoldCase(*b)) return false;
    }
    // At least one text has ended here, so "jpe" does not match "jpeg".
    return *a == *b;
}

}  // namespace

int32_t nTypeFromExtensionText(LPCWSTR extension) {
    if (!extension || !*extension) return 0;
    for (const STExtensionEntry& row : gExtensionTable) {
        // The second comparison skips the row's dot, so ".png" and "PNG" both give 8.
        if (bEqualsIgnoringCase(row.pExtension, extension) ||
            bEqualsIgnoringCase(row.pExtension + 1, extension)) {
            return row.nTypeId;
        }
    }
    return 0;
}

void FormatExtensionList(CXString& out) {
    out = static_cast<LPCWSTR>(nullptr);
    for (const STExtensionEntry& row : gExtensionTable)
        out.AppendStrings(2, row.pExtension, u"\t");
}
