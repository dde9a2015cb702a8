// Script texts (UTF-8) to the module's UTF-16 and back, malformed input included.
#include <gtest/gtest.h>

#include <string>

#include "host/run/utf_text.h"

namespace {

TEST(UtfText, ConvertsBothWaysAndReplacesMalformedInput) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;  // what the UTF-16 text converts back to
    };
    const Case cases[] = {
        {"abc", u"abc", "abc"},
        {"D\xC3\xA9grad\xC3\xA9", u"D\u00E9grad\u00E9", "D\xC3\xA9grad\xC3\xA9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
        // A lone continuation byte, an overlong form and a cut sequence.
        {"a\x80z", u"a\uFFFDz", "a\xEF\xBF\xBDz"},
        {"\xC0\xAF", u"\uFFFD", "\xEF\xBF\xBD"},
        {"x\xE2\x82", u"x\uFFFD", "x\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qxrun::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(qxrun::Utf16ToUtf8(c.utf16), c.back) << c.utf8;
    }
    // A lone surrogate from the module becomes U+FFFD.
    EXPECT_EQ(qxrun::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
