// Splits one line of a drawing script into tokens. A `#` outside a text starts a comment,
// unless it is followed by a hex digit right after a `.` (a property id: `img.#8B`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxrun {

enum class TokenKind {
    kIdentifier,
    kInteger,
    kReal,
    kText,
    kPropertyId,  // `#8B`: the id in `integer`
    kAssign,
    kOpenParen,
    kCloseParen,
    kComma,
    kDot,
    kMinus,
};

struct Token {
    TokenKind kind;
    std::string text;     // identifier name or the text's decoded contents
    int64_t integer = 0;  // integers and property ids
    double real = 0.0;
    int column = 0;  // where the token starts, from 1
    int end = 0;     // the column right after it
};

// The tokens of `line`; false, with the reason in *error (and where the malformed token
// starts, from 1, in *errorColumn when given), on a malformed token.
bool LexLine(std::string_view line, std::vector<Token>* tokens, std::string* error,
             int* errorColumn = nullptr);

// A token as a message quotes it: `)`, `name x`, `number 12`, `text "a"`.
std::string DescribeToken(const Token& token);

}  // namespace qxrun
