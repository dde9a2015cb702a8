// The 8-bit formatter's conventions: UTF-16 texts and characters converted to the code page,
// widths, precisions and '*' arguments on every kind of field, pointers and unknown
// conversions.
#include "foundation/narrow_format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

// The output starts with "<" before the call, so each expected text also proves that the formatter
// appends and does not overwrite. A result other than 0 fails the test at once.
std::string Format(LPCSTR pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string out = "<";
    EXPECT_EQ(nFormatNarrowV(out, pattern, args), 0);
    va_end(args);
    return out;
}

TEST(NarrowFormat, Conventions) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    // The precision cuts before the width pads: %4.2ws keeps "wi" and fills to 4 on the left,
    // while %-5.3S keeps "wid" and fills on the right. A '*' takes its number from the arguments
    // ahead of the value. The unknown %y is copied as it stands, and %n prints nothing.
    const Case cases[] = {
        {"<42|-7|  3.14|ab  |", Format("%d|%i|%6.2f|%-4s|", 42, -7, 3.14159, "ab")},
        {"<wide|\xE9|x|\xE9|y",
         Format("%S|%ls|%c|%C|%hc", u"wide", u"\u00E9", 'x', u'\u00E9', 'y')},
        {"<  wi|wid  |00x", Format("%4.2ws|%-5.3S|%03c", u"wide", u"wide", 'x')},
        {"<(null)|(null)",
         Format("%s|%S", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr))},
        {"<-9000000000|9000000000|7",
         Format("%lld|%I64d|%zu", -9000000000LL, 9000000000LL, size_t{7})},
        {"<  5|5  |abc", Format("%*d|%-*d|%.*s", 3, 5, 3, 5, 3, "abcdef")},
        {"<00000000DEADBEEF|  00000000000000FF",
         Format("%p|%18p", reinterpret_cast<void*>(uintptr_t{0xDEADBEEF}),
                reinterpret_cast<void*>(uintptr_t{0xFF}))},
        {"<100%|%y|", Format("100%%|%y|%n", static_cast<int*>(nullptr))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
