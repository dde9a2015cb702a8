// MultiByteToWideChar and WideCharToMultiByte: UTF-8, Windows-1252, ASCII and Latin-1.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/kernel.h"

namespace {

// Converts with the size query first, as callers do; "<error N>" on failure.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
    // The length is passed explicitly, so a 0 inside the text is converted like any other
    // character and no terminator is added to the result.
    const int length = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
    // 0 units means failure. An empty string ends up here too, because a length of 0 is refused as
    // an argument.
    if (units == 0) return u"<error>";
    std::u16string wide(static_cast<size_t>(units), u'\0');
    // The buffer has exactly the queried size, so this also shows that the query and the
    // conversion count alike.
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), units),
              units);
    return wide;
}

std::string ToBytes(UINT codePage, const std::u16string& wide, LPCSTR defaultChar = nullptr,
                    LPBOOL usedDefault = nullptr, DWORD flags = 0) {
    const int length = static_cast<int>(wide.size());
    // `usedDefault` goes to both calls, so the caller sees what the second one, the real
    // conversion, left in it.
    const int bytes = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                          defaultChar, usedDefault);
    if (bytes == 0) return "<error>";
    std::string out(static_cast<size_t>(bytes), '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), bytes,
                                  defaultChar, usedDefault),
              bytes);
    return out;
}

TEST(CodePagesTest, ConvertsBothWays) {
    struct Case {
        UINT codePage;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {CP_UTF8, "plain", u"plain"},
        {CP_UTF8, "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {CP_UTF8, "\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {CP_UTF8, "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {CP_UTF8, "\xEF\xBF\xBD", u"\uFFFD"},
        {CP_UTF8, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {1252, "\x80\x8A\x9A\x9F", u"\u20AC\u0160\u0161\u0178"},
        {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        {1252, "\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"},
        {CP_ACP, "\x85\x93\x94", u"\u2026\u201C\u201D"},
        {CP_THREAD_ACP, "\x96\x97", u"\u2013\u2014"},
        {CP_OEMCP, "\x99", u"\u2122"},
        {28591, "\x80\x9F\xFF", u"\u0080\u009F\u00FF"},
        {20127, "Az~", u"Az~"},
    };
    // Each row is run in both directions, so the table can only hold pairs that are exact
    // inverses; replaced characters have tests of their own. The rows for CP_ACP, CP_THREAD_ACP
    // and CP_OEMCP expect the 1252 mapping.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "code page " << c.codePage << " " << testing::PrintToString(c.bytes));
        EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide);
        EXPECT_EQ(ToBytes(c.codePage, c.wide), c.bytes);
    }
}

TEST(CodePagesTest, EveryCp1252ByteRoundTrips) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::u16string wide = ToWide(1252, one);
        // One byte must give one unit, including 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which map to the
        // control characters of the same value.
        ASSERT_EQ(wide.size(), 1u) << byte;
        // Starts as TRUE, so the FALSE below must have been written by the call.
        BOOL used = TRUE;
        EXPECT_EQ(ToBytes(1252, wide, nullptr, &used), one) << byte;
        EXPECT_FALSE(used) << byte;
    }
}

TEST(CodePagesTest, IllFormedUtf8) {
    struct Case {
        // Some literals are split, as in "\xE2\x82" "A", because a hexadecimal escape would
        // otherwise swallow a following letter that is also a hex digit.
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"\x80", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},  // cut at the end
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},                                       // one U+FFFD for the valid prefix
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x98"
         "x",
         u"\uFFFDx"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    // Each row is converted twice: without flags the bad parts become U+FFFD, with
    // MB_ERR_INVALID_CHARS the whole call fails. A byte that cannot continue the sequence starts
    // afresh: after 0xED the second byte may not exceed 0x9F, so ED A0 80 gives three
    // replacements, while E2 82 is a valid beginning and gives one.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide);
        // Clears the last error, so that a code left by an earlier call cannot satisfy the check.
        SetLastError(0);
        // The strict check already applies to a size query, without a destination.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                      static_cast<int>(c.bytes.size()), nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
    // The strict flag lets well-formed text through unchanged.
    EXPECT_EQ(ToWide(CP_UTF8, "\xC3\xA9", MB_ERR_INVALID_CHARS), u"\u00E9");
}

TEST(CodePagesTest, LoneSurrogatesInUtf16) {
    struct Case {
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {u"\xD800", "\xEF\xBF\xBD"},
        {u"a\xDC00"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
        {u"x\xD83D", "x\xEF\xBF\xBD"},
    };
    // A surrogate without its partner becomes U+FFFD, which is the three bytes EF BF BD. In the
    // reversed pair neither half finds a partner in the right order, so there are two replacements
    // and six bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(ToBytes(CP_UTF8, c.wide), c.bytes);
        SetLastError(0);
        EXPECT_EQ(
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, c.wide.data(),
                                static_cast<int>(c.wide.size()), nullptr, 0, nullptr, nullptr),
            0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST(CodePagesTest, UnmappableCharactersTakeTheDefaultChar) {
    struct Case {
        UINT codePage;
        std::u16string wide;
        // Null selects '?', as the rows without a character of their own show.
        const char* defaultChar;
        std::string bytes;
    } cases[] = {
        {1252, u"a\u0100b", nullptr, "a?b"},    {1252, u"\u0100\u20AC", "*", "*\x80"},
        {1252, u"\U0001F600", nullptr, "??"},  // one per UTF-16 unit
        {1252, u"\u0080", nullptr, "?"},       // a C1 control 1252 does not hold
        {20127, u"caf\u00E9", nullptr, "caf?"}, {28591, u"\u00FF\u20AC", nullptr, "\xFF?"},
    };
    // In the second row U+0100 has no place in 1252 and turns into '*', while U+20AC maps to 0x80.
    // That same byte is why U+0080 cannot be mapped there.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        BOOL used = FALSE;
        EXPECT_EQ(ToBytes(c.codePage, c.wide, c.defaultChar, &used), c.bytes);
        // One replaced character is enough to set the flag, even when the others were mapped.
        EXPECT_TRUE(used);
    }
    // This flag is accepted for 1252, and the used-default pointer may be null.
    EXPECT_EQ(ToBytes(1252, u"\u0100", nullptr, nullptr, WC_NO_BEST_FIT_CHARS), "?");
}

TEST(CodePagesTest, TerminatedLengthsAndSizeQueries) {
    // A length of -1 reads up to the terminator and counts it: three bytes and the 0 become two
    // units and the 0, so 3.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0), 3);
    WCHAR wide[8];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, wide, 8), 3);
    // Built with a length of 3, so the terminator takes part in the comparison.
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"h\u00E9\0", 3));
    // An empty terminated string still has its 0 to convert and answers 1, unlike an explicit
    // length of 0, which is an error.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "", -1, wide, 8), 1);
    EXPECT_EQ(wide[0], u'\0');

    // Three bytes for U+20AC and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
    char bytes[8];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, bytes, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string("\xE2\x82\xAC\0", 4));
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u20ACx", -1, bytes, 8, nullptr, nullptr), 3);
    // Reads up to the first 0, so it depends on the terminator the call has just written.
    EXPECT_EQ(std::string(bytes), "\x80x");
}

TEST(CodePagesTest, DestinationTooSmall) {
    WCHAR wide[4];
    char bytes[4];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 2), 0) << "no room for the 0";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 3), 3);
    SetLastError(0);
    // U+1F600 needs two UTF-16 units. With room for one the call fails and does not report half a
    // pair as a success.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, wide, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    // The same in the other direction: the character takes three bytes and there are two.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, bytes, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abcd", 4, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePagesTest, InvalidArguments) {
    WCHAR wide[4];
    char bytes[4];
    // The conversion runs while the argument is evaluated, so its error code is still in place
    // when the body reads it. The reset to 0 at the end keeps it from passing for the next call's
    // error.
    auto expectFailure = [](int result, DWORD error) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetLastError(), error);
        SetLastError(0);
    };
    expectFailure(MultiByteToWideChar(12345, 0, "a", 1, wide, 4), ERROR_INVALID_PARAMETER);
    expectFailure(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4), ERROR_INVALID_PARAMETER);
    // -1 is the value that means "terminated"; other negative lengths are refused.
    expectFailure(MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 4), ERROR_INVALID_PARAMETER);
    expectFailure(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4), ERROR_INVALID_PARAMETER);
    // A null destination is only allowed with a size of 0, where it asks for the size.
    expectFailure(MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4), ERROR_INVALID_PARAMETER);
    // A flag that does not suit the code page has its own error code, distinct from a bad
    // argument.
    expectFailure(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4),
                  ERROR_INVALID_FLAGS);
    expectFailure(WideCharToMultiByte(2, 0, u"a", 1, bytes, 4, nullptr, nullptr),
                  ERROR_INVALID_PARAMETER);
    expectFailure(WideCharToMultiByte(1252, 0, nullptr, 1, bytes, 4, nullptr, nullptr),
                  ERROR_INVALID_PARAMETER);
    expectFailure(WideCharToMultiByte(1252, 0, u"a", -3, bytes, 4, nullptr, nullptr),
                  ERROR_INVALID_PARAMETER);
    // UTF-8 can encode every character, so it takes neither a used-default pointer nor, in the
    // call after this one, a default character.
    BOOL used = FALSE;
    expectFailure(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &used),
                  ERROR_INVALID_PARAMETER);
    expectFailure(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr),
                  ERROR_INVALID_PARAMETER);
    // The strict flag for surrogates belongs to UTF-8 and is refused for 1252.
    expectFailure(
        WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, bytes, 4, nullptr, nullptr),
        ERROR_INVALID_FLAGS);
    // Agrees with the CP_ACP row of the conversion table.
    EXPECT_EQ(GetACP(), 1252u);
}

}  // namespace
