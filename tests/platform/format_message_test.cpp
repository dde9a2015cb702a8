// FormatMessageW: inserts from a va_list and from argument arrays, escapes, line breaks,
// buffers and the system texts.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "platform/win32/kernel.h"

namespace {

// Drives FormatMessageW with patterns and compares the text, the returned length and the last
// error. Most cases pass through FormatAllocated, which has the call allocate its text, copies the
// outcome into a Formatted and frees the block. FormatList and Format put a va_list in front of
// it, and FormatArray a vector of pointer-sized slots. Tests about the caller's own buffer and its
// size call FormatMessageW directly, because FormatAllocated fixes both.
struct Formatted {
    DWORD length;
    DWORD error;
    std::u16string text;
};

// The last error is set to 0xDEAD before the call, so an expected ERROR_SUCCESS can only come from
// FormatMessageW writing it. With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer parameter is really
// the address of a pointer, hence the cast of &text; the size 0 asks for no minimum.
Formatted FormatAllocated(DWORD flags, LPCVOID source, DWORD id, va_list* arguments) {
    LPWSTR text = nullptr;
    SetLastError(0xDEAD);
    const DWORD length = FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, source, id, 0,
                                        reinterpret_cast<LPWSTR>(&text), 0, arguments);
    // Braced initialisers are evaluated left to right, so GetLastError is read before the string
    // copy can allocate and disturb it. The copy stops at the first terminator, which lets callers
    // compare its size with the reported length.
    Formatted result{length, GetLastError(), text != nullptr ? std::u16string(text) : u""};
    // A zero length must leave the pointer null, for failures and for legitimately empty results
    // alike. LocalFree accepts null, so the release below needs no condition.
    if (length == 0) {
        EXPECT_EQ(text, nullptr);
    }
    LocalFree(text);
    return result;
}

// Formats a pattern with the variable arguments passed as a va_list.
Formatted FormatList(DWORD flags, const WCHAR* pattern, ...) {
    // FormatMessageW wants the address of a va_list, so the list is started here, where the
    // variable arguments live, and ended only after the call has finished reading it. The
    // arguments must have the types the pattern names, since nothing converts them.
    va_list list;
    va_start(list, pattern);
    Formatted result = FormatAllocated(flags | FORMAT_MESSAGE_FROM_STRING, pattern, 0, &list);
    va_end(list);
    return result;
}

// Shorthand for cases expected to succeed: no extra flags, and the length is checked against the
// text on each call. A failure gives length 0 and empty text, which passes that check and shows up
// in the caller's comparison instead.
std::u16string Format(const WCHAR* pattern, ...) {
    va_list list;
    va_start(list, pattern);
    Formatted result = FormatAllocated(FORMAT_MESSAGE_FROM_STRING, pattern, 0, &list);
    va_end(list);
    EXPECT_EQ(result.length, result.text.size());
    return result.text;
}

// FORMAT_MESSAGE_ARGUMENT_ARRAY changes the meaning of the last parameter: it points to
// consecutive DWORD_PTR slots, one per argument, instead of a va_list. The casts only satisfy the
// signature. The vector has to hold a slot for every insert and star the pattern uses.
Formatted FormatArray(DWORD flags, const WCHAR* pattern, const std::vector<DWORD_PTR>& args) {
    return FormatAllocated(flags | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                           pattern, 0,
                           reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args.data())));
}

// Puts a string pointer into an argument slot. Only the address is stored, so the string must
// outlive the formatting call; the literals used here do.
DWORD_PTR Text(const WCHAR* text) {
    return reinterpret_cast<DWORD_PTR>(text);
}

// An insert without a format between exclamation marks is read as a wide string. The rest of the
// cases walk through printf-style flags, widths, precisions and size prefixes.
TEST(FormatMessageTest, InsertsFromAnArgumentList) {
    EXPECT_EQ(Format(u"Hello %1, bye", u"World"), u"Hello World, bye");
    EXPECT_EQ(Format(u"%2 before %1", u"a", u"b"), u"b before a");
    EXPECT_EQ(Format(u"%1!d! items", 42), u"42 items");
    // Width 5 right-aligns 7 behind four spaces, the minus sign pads "ab" on the right, and 05.1f
    // rounds 3.14159 to 3.1 and fills it with zeros to five characters.
    EXPECT_EQ(Format(u"%1!5d!|%2!-5s!|%3!05.1f!", 7, u"ab", 3.14159), u"    7|ab   |003.1");
    // One argument may be named many times: the same 255 is printed in five ways without moving on
    // to another argument.
    EXPECT_EQ(Format(u"%1!x! %1!X! %1!u! %1!o! %1!#x!", 255), u"ff FF 255 377 0xff");
    EXPECT_EQ(Format(u"%1!+d! %2!i!", 5, -12), u"+5 -12");
    // Neither value fits in 32 bits, so losing the I64 prefix would cut them; the second is the
    // largest unsigned 64-bit number.
    EXPECT_EQ(Format(u"%1!I64d! %2!I64u!", -5000000000LL, 18446744073709551615ULL),
              u"-5000000000 18446744073709551615");
    EXPECT_EQ(Format(u"%1!lu! %2!ld!", 4000000000u, -7L), u"4000000000 -7");
    // Characters travel through variable arguments as int, which the casts spell out.
    EXPECT_EQ(Format(u"%1!c!%2!c!", static_cast<int>(u'Z'), static_cast<int>(u'\u00E9')),
              u"Z\u00E9");
    // A capital S takes a narrow string. The single byte 0xE9 must come out as U+00E9, so the text
    // is not read as UTF-8.
    EXPECT_EQ(Format(u"%1!S! %2!S!", "narrow", "caf\xE9"), u"narrow caf\u00E9");
    EXPECT_EQ(Format(u"%1!.2e! %2!g!", 12345.678, 0.5), u"1.23e+04 0.5");
    EXPECT_EQ(Format(u"[%1!.3s!]", u"abcdef"), u"[abc]");
    EXPECT_EQ(Format(u"%1!s!", static_cast<const WCHAR*>(nullptr)), u"(null)");
    // Pointers print as 16 hexadecimal digits with leading zeros and no 0x prefix, which fits
    // 64-bit pointers.
    EXPECT_EQ(Format(u"%1!p!", reinterpret_cast<void*>(0x1234)), u"0000000000001234");
}

// A va_list can only be walked forwards and each step needs the right type. The types therefore
// have to be gathered from the whole pattern before the first argument is read, even when the
// pattern names insert 3 first.
TEST(FormatMessageTest, ArgumentListIsReadInOrderWithTheTypesThePatternNames) {
    // Inserts in any order; doubles and integers travel differently in a va_list.
    EXPECT_EQ(Format(u"%3!s! %1!d! %2!f!", 5, 2.5, u"x"), u"x 5 2.500000");
    EXPECT_EQ(Format(u"%2!f! %1!I64d! %3!d!", 1LL << 40, 0.25, -3), u"0.250000 1099511627776 -3");
    // Insert 2 is never named: it is skipped as a pointer-sized value.
    EXPECT_EQ(Format(u"%1 %3", u"a", 1234567890123LL, u"c"), u"a c");
    // Stars take width and precision from the arguments before the value.
    EXPECT_EQ(Format(u"[%1!*d!]", 6, 42), u"[    42]");
    // Insert 1 uses three arguments here: width 6, precision 2 and the text. The next free one is
    // therefore %4, not %2. "ab" is cut from "abcdef" and padded to six characters.
    EXPECT_EQ(Format(u"[%1!*.*s!|%4]", 6, 2, u"abcdef", u"next"), u"[    ab|next]");
    // A negative star width means left alignment: -4 gives a field of four with the padding after
    // the 7.
    EXPECT_EQ(Format(u"[%1!*d!]", -4, 7), u"[7   ]");
}

// Slots are addressed by number, so order and unused entries don't matter here. Narrow formats use
// the low 32 bits: -3 widened to a slot still prints as -3 with !d!. Doubles are stored by their
// bit pattern, and 2.25, being exactly halfway, rounds to the even digit and gives 2.2.
TEST(FormatMessageTest, InsertsFromAnArgumentArray) {
    struct Case {
        const WCHAR* pattern;
        // Insert numbers have at most two digits, so %100 is insert 10 followed by a literal 0.
        // Slots the pattern doesn't name may be 0, as they are never followed as pointers.
        std::vector<DWORD_PTR> args;
        std::u16string expected;
    } cases[] = {
        {u"%1 and %2", {Text(u"one"), Text(u"two")}, u"one and two"},
        {u"%2!d!/%1!u!", {4000000000u, static_cast<DWORD_PTR>(-3)}, u"-3/4000000000"},
        {u"%1!I64d!", {static_cast<DWORD_PTR>(-5000000000LL)}, u"-5000000000"},
        {u"%1!.1f!", {std::bit_cast<DWORD_PTR>(2.25)}, u"2.2"},
        {u"%1!*.*s!", {5, 3, Text(u"abcdef")}, u"  abc"},
        {u"%10|%100", {0, 0, 0, 0, 0, 0, 0, 0, 0, Text(u"ten")}, u"ten|ten0"},
        {u"%3%1", {Text(u"a"), 0, Text(u"c")}, u"ca"},
    };
    for (const auto& c : cases) {
        // Names the failing pattern in the test output, since all cases share the same assertions.
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.pattern)));
        const Formatted result = FormatArray(0, c.pattern, c.args);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.length, c.expected.size());
    }
}

// A percent sign before a space, a full stop or an exclamation mark yields that character, %0 ends
// the text at once, and a lone percent sign at the end disappears.
TEST(FormatMessageTest, EscapesAndLineBreaks) {
    struct Case {
        // The flags change which breaks survive. FORMAT_MESSAGE_MAX_WIDTH_MASK turns breaks
        // written in the text into one space each but keeps %n and %r.
        // FORMAT_MESSAGE_IGNORE_INSERTS copies %1 and %2!d! untouched, yet %n and %% are still
        // translated.
        DWORD flags;
        const WCHAR* pattern;
        std::u16string expected;
    } cases[] = {
        {0, u"a%%b%tc%rd%ne% f%.g%!h", u"a%b\tc\rd\r\ne f.g!h"},
        {0, u"first%0second", u"first"},
        {0, u"line1\nline2\r\nline3\r", u"line1\r\nline2\r\nline3\r\n"},
        {FORMAT_MESSAGE_MAX_WIDTH_MASK, u"a\r\nb\nc%nd%re", u"a b c\r\nd\re"},
        {FORMAT_MESSAGE_IGNORE_INSERTS, u"%1 and %2!d!%n%%", u"%1 and %2!d!\r\n%"},
        {0, u"trailing %", u"trailing "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.pattern)));
        const Formatted result = FormatList(c.flags, c.pattern);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.length, c.expected.size());
    }
}

// "12345-xyz" has nine characters, so a size of 10 just fits it with its terminator and 9 does
// not. The returned length leaves the terminator out.
TEST(FormatMessageTest, CallerBufferMustHoldTheTerminator) {
    const WCHAR* pattern = u"%1!d!-%2";
    const std::vector<DWORD_PTR> args = {12345, Text(u"xyz")};
    auto* list = reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(args.data()));
    const DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY;
    WCHAR buffer[16];
    EXPECT_EQ(FormatMessageW(flags, pattern, 0, 0, buffer, 10, list), 9u);
    EXPECT_EQ(std::u16string(buffer), u"12345-xyz");
    // Clears the last error so that the check below can't be met by a value left from earlier.
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(flags, pattern, 0, 0, buffer, 9, list), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // Allocated text takes at least the size asked for.
    LPWSTR text = nullptr;
    // With an allocated buffer the size parameter becomes a minimum, counted in characters: 200
    // makes index 199 the last one that may be written.
    EXPECT_EQ(FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, pattern, 0, 0,
                             reinterpret_cast<LPWSTR>(&text), 200, list),
              9u);
    ASSERT_NE(text, nullptr);
    text[199] = u'x';  // inside the block
    EXPECT_EQ(std::u16string(text), u"12345-xyz");
    LocalFree(text);
}

// The sum is 5000 characters of text, a 3000-wide number field and the four angle brackets. The
// length is asserted first because the substr at the end would get a wrapped start position from a
// text shorter than four characters.
TEST(FormatMessageTest, LongResultsAreNotCut) {
    const std::u16string longText(5000, u'w');
    const Formatted result = FormatList(0, u"<%1><%2!3000d!>", longText.c_str(), 7);
    ASSERT_EQ(result.length, 5000u + 3000u + 4u);
    EXPECT_EQ(result.text.substr(0, 6), u"<wwwww");
    EXPECT_EQ(result.text.substr(result.text.size() - 4), u"  7>");
}

// %0 stops the output before anything is written. Length 0 alone therefore doesn't mean failure;
// only the last error tells the two apart.
TEST(FormatMessageTest, EmptyResultIsNotAFailure) {
    const Formatted result = FormatList(0, u"%0never");
    EXPECT_EQ(result.length, 0u);
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(FormatMessageTest, BadPatternsAndArgumentsFail) {
    // In order: an unknown conversion, a missing closing mark, a width without a type, a size
    // prefix that doesn't go with f, and an empty format. Two arguments are supplied, so the error
    // must come from the pattern.
    for (const WCHAR* pattern : {u"%1!q!", u"%1!d", u"%1!5!", u"%1!I64f!", u"%1!!"}) {
        const Formatted result = FormatList(0, pattern, 1, 2);
        EXPECT_EQ(result.length, 0u);
        EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // One argument read as a number cannot then be followed as a text.
    EXPECT_EQ(FormatList(0, u"%1!d! %1!s!", 5).error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Inserts without arguments.
    EXPECT_EQ(FormatAllocated(FORMAT_MESSAGE_FROM_STRING, u"%1", 0, nullptr).error,
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null argument list is acceptable as long as the pattern has no inserts.
    EXPECT_EQ(FormatAllocated(FORMAT_MESSAGE_FROM_STRING, u"no inserts", 0, nullptr).text,
              u"no inserts");
    // Wrapping at a given width is not offered.
    EXPECT_EQ(FormatList(40, u"text").error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Flags without FORMAT_MESSAGE_FROM_STRING or another source give the call nothing to read the
    // text from.
    EXPECT_EQ(FormatAllocated(0, u"text", 0, nullptr).error,
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"x", 0, 0, nullptr, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FormatMessageTest, SystemTexts) {
    const DWORD codes[] = {ERROR_SUCCESS,
                           ERROR_INVALID_FUNCTION,
                           ERROR_FILE_NOT_FOUND,
                           ERROR_PATH_NOT_FOUND,
                           ERROR_TOO_MANY_OPEN_FILES,
                           ERROR_ACCESS_DENIED,
                           ERROR_INVALID_HANDLE,
                           ERROR_NOT_ENOUGH_MEMORY,
                           ERROR_INVALID_DATA,
                           ERROR_OUTOFMEMORY,
                           ERROR_NOT_SAME_DEVICE,
                           ERROR_NO_MORE_FILES,
                           ERROR_WRITE_PROTECT,
                           ERROR_SHARING_VIOLATION,
                           ERROR_LOCK_VIOLATION,
                           ERROR_HANDLE_EOF,
                           ERROR_NOT_SUPPORTED,
                           ERROR_FILE_EXISTS,
                           ERROR_INVALID_PARAMETER,
                           ERROR_BROKEN_PIPE,
                           ERROR_DISK_FULL,
                           ERROR_CALL_NOT_IMPLEMENTED,
                           ERROR_INSUFFICIENT_BUFFER,
                           ERROR_INVALID_NAME,
                           ERROR_MOD_NOT_FOUND,
                           ERROR_PROC_NOT_FOUND,
                           ERROR_NEGATIVE_SEEK,
                           ERROR_DIR_NOT_EMPTY,
                           ERROR_BAD_PATHNAME,
                           ERROR_ALREADY_EXISTS,
                           ERROR_FILENAME_EXCED_RANGE,
                           ERROR_MORE_DATA,
                           ERROR_NO_UNICODE_TRANSLATION,
                           ERROR_RESOURCE_DATA_NOT_FOUND,
                           ERROR_RESOURCE_TYPE_NOT_FOUND,
                           ERROR_RESOURCE_NAME_NOT_FOUND,
                           ERROR_MR_MID_NOT_FOUND,
                           ERROR_INVALID_FLAGS};
    // Inserts are ignored because no arguments are passed; a system text containing %1 would
    // otherwise be rejected.
    const DWORD system = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    std::vector<std::u16string> seen;
    for (DWORD code : codes) {
        const Formatted result = FormatAllocated(system, nullptr, code, nullptr);
        // More than two characters means there is a message before the closing CR LF. It also
        // keeps the start position of the substr below from wrapping.
        ASSERT_GT(result.length, 2u) << code;
        EXPECT_EQ(result.text.substr(result.text.size() - 2), u"\r\n") << code;
        for (const auto& other : seen)
            EXPECT_NE(result.text, other) << code;
        // Stored only after the comparison, so a text is checked against earlier ones and not
        // against itself. Two codes sharing one message would fail.
        seen.push_back(result.text);
    }
    // Without line breaks the closing CR LF becomes a space.
    const Formatted flat = FormatAllocated(system | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
                                           ERROR_FILE_NOT_FOUND, nullptr);
    EXPECT_EQ(flat.text.back(), u' ');
    EXPECT_EQ(flat.text.find(u'\r'), std::u16string::npos);

    // A code without a text gives length 0 and its own error, distinct from the one for bad
    // parameters.
    const Formatted unknown = FormatAllocated(system, nullptr, 0xABCDE, nullptr);
    EXPECT_EQ(unknown.length, 0u);
    EXPECT_EQ(unknown.error, static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

}  // namespace
