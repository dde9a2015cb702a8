/*
 * Compares UTF-16 names unit by unit after folding each to lower case, with null read as "".
 */
#include "foundation/wide_case.h"

#include <cwctype>

namespace {

WCHAR Fold(WCHAR c) {
    // ASCII is folded by hand, independent of the C locale that towlower follows.
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? WCHAR(c + 32) : c;
    return static_cast<WCHAR>(std::towlower(static_cast<wint_t>(c)));
}

const WCHAR* NonNull(const WCHAR* text) {
    return text != nullptr ? text : u"";
}

}  // namespace

bool bEqualsNoCase(const WCHAR* a, const WCHAR* b) {
    a = NonNull(a);
    b = NonNull(b);
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    // One text has ended here, so this holds only if both have.
    return *a == *b;
}

bool bStartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
    text = NonNull(text);
    // An empty prefix matches any text.
    for (prefix = NonNull(prefix); *prefix != 0; ++prefix, ++text)
        if (*text == 0 || Fold(*text) != Fold(*prefix)) return false;
    return true;
}
